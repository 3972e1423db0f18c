#!/usr/bin/env bash
# tools/screenshots.sh writes one PNG per window, each at least the size of
# the window's client area.
#   screenshots_test.sh SCRIPT BUILD_DIR
set -euo pipefail
script=$1
build=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$script" "$build" "$out" >"$out/log" 2>&1 || fail "the script failed: $(cat "$out/log")"

# Form: client width and height.
declare -A client=([1]="695 267" [2]="608 187" [3]="491 142" [4]="520 175" [5]="278 17" [6]="442 163"
                   [7]="405 240" [8]="397 229" [9]="383 143" [10]="382 21" [11]="702 267")
for form in "${!client[@]}"; do
  shot=$out/Form$form.png
  [ -s "$shot" ] || fail "no screenshot of Form$form"
  read -r width height < <(file -b "$shot" | sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\),.*/\1 \2/p')
  read -r want_width want_height <<<"${client[$form]}"
  [ "${width:-0}" -ge "$want_width" ] && [ "${height:-0}" -ge "$want_height" ] ||
    fail "Form$form.png is ${width:-?} x ${height:-?}, smaller than the client area $want_width x $want_height"
done
echo "PASS"
