#!/bin/bash
# The packaged libinput quirk: libinput itself accepts it, and its name
# pattern matches the name the program gives its virtual keyboard.
#   libinput_quirk_test.sh QUIRK_FILE UINPUT_KEYBOARD_HEADER
set -u
quirk=$1 header=$2
if ! command -v libinput >/dev/null; then
  echo "libinput-tools is missing (scripts/install-deps.sh)"; exit 77
fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cp "$quirk" "$data/"
libinput quirks validate --data-dir "$data" || { echo "libinput refuses $quirk"; exit 1; }
name=$(sed -n 's/.*VirtualKeyboardName = "\(.*\)";.*/\1/p' "$header")
pattern=$(sed -n 's/^MatchName=//p' "$quirk")
[[ -n $name ]] || { echo "no VirtualKeyboardName in $header"; exit 1; }
# shellcheck disable=SC2053  # the pattern is a glob, as libinput reads it
[[ $name == $pattern ]] || { echo "MatchName=$pattern does not match \"$name\""; exit 1; }
grep -qx 'AttrKeyboardIntegration=internal' "$quirk" || { echo "not marked internal"; exit 1; }
echo "ok: \"$name\" is an internal keyboard for libinput"
