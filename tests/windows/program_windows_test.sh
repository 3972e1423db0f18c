#!/usr/bin/env bash
# drev-keyboard itself under a window manager, driven with xdotool: start-up
# opens the indicator and the main window, which ends up active; "hlp" and
# "HW" each open one window however often they are clicked; closing the main
# window first and the indicator last ends the program cleanly.
#   program_windows_test.sh PROGRAM WITH_PRIVATE_DISPLAY MAKER_URL
set -euo pipefail
program=$1
with_display=$2
maker_url=$3
command -v xdotool >/dev/null || { echo "SKIP: xdotool is missing; run scripts/install-deps.sh"; exit 77; }

inner=$(mktemp)
trap 'rm -f "$inner"' EXIT
cat >"$inner" <<'INNER'
set -euo pipefail
program=$1
maker_url=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
# Windows whose caption is exactly the text (xdotool takes a regular expression).
exact() { printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\.*^$()+?{}|]/\\&/g')"; }
find_windows() { xdotool search --onlyvisible --name "$(exact "$1")" 2>/dev/null || true; }
windows() { find_windows "$1" | wc -l; }
wait_windows() {  # CAPTION COUNT
  for _ in $(seq 100); do [ "$(windows "$1")" -eq "$2" ] && return 0; sleep 0.05; done
  fail "$(windows "$1") windows named \"$1\", not $2"
}
main="The DREV Back Panel Keyboard in Use   (for other applications as well)     v.5.4"
indicator="DREV Mode indictor"
hub="DREV Main Characters and HELP       (Click screen when cursor not visible)"
schematic="DREV Evaluation Keyboard Schematic Diagram  -  $maker_url"

"$program" --port simulated 2>/dev/null &
pid=$!
wait_windows "$main" 1
wait_windows "$indicator" 1
main_id=$(find_windows "$main" | head -1)
# Start-up ends with the main window active (the focus is in its typing area).
for _ in $(seq 100); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$main_id" ] && break; sleep 0.05; done
[ "$(xdotool getactivewindow 2>/dev/null)" = "$main_id" ] || fail "after start-up the active window is not the main window"

# Button centres in the main window's client area: "hlp" and "HW"; the
# main window is brought forward first, as the hub opens over "HW".
click() { xdotool windowactivate --sync "$main_id" mousemove --window "$main_id" "$1" "$2" click 1; }
for round in 1 2; do
  click 12 252
  click 12 12
  wait_windows "$hub" 1
  wait_windows "$schematic" 1
done

# Closed as the user does, through the window manager (openbox: Alt+F4).
close_window() { xdotool windowactivate --sync "$1" key --clearmodifiers alt+F4; }
close_window "$main_id"
wait_windows "$main" 0
kill -0 "$pid" 2>/dev/null || fail "the program ended with windows still open"
for caption in "$hub" "$schematic" "$indicator"; do
  close_window "$(find_windows "$caption" | head -1)"
  wait_windows "$caption" 0
done
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fail "the program did not end with its last window"; fi
status=0; wait "$pid" || status=$?
[ $status -eq 0 ] || fail "the program ended with status $status"
echo PASS
INNER
"$with_display" --window-manager bash "$inner" "$program" "$maker_url"
