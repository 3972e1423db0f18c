#!/usr/bin/env bash
# drev-keyboard as a whole: without a desktop it says so in one line and
# exits 1 at once; on a private X server it starts and polls, its poll timer
# sleeping at rest and woken by a key.
#   program_start_test.sh PROGRAM WITH_PRIVATE_DISPLAY
set -euo pipefail
program=$1
with_display=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# No display at all.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" \
  timeout 10 "$program" >"$work/out" 2>"$work/err" || status=$?
[ $status -eq 1 ] || fail "without a display the status is $status, not 1"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "without a display stderr is not one line: $(cat "$work/err")"
grep -q "needs a desktop session (X11 or Wayland)" "$work/err" || fail "unexpected message: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "without a display something went to stdout"

# A display that is named but not there.
status=0
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:198 XDG_RUNTIME_DIR="$work" \
  timeout 10 "$program" >/dev/null 2>"$work/err" || status=$?
[ $status -eq 1 ] || fail "with a dead DISPLAY the status is $status, not 1"
grep -q "needs a desktop session" "$work/err" || fail "dead DISPLAY: $(cat "$work/err")"

# On a private X server: the program starts and ticks; at rest the poll
# timer sleeps, and a chord key held on the practice keyboard wakes it to
# tick every 30 ms.
cat >"$work/run.sh" <<'INNER'
set -euo pipefail
ticks() { grep -c "tick [0-9]* at" "$2" || true; }
DREV_REPORT_TICKS=40 "$1" --port simulated 2>"$2" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
for _ in $(seq 500); do grep -q "tick 1 at" "$2" && break; sleep 0.01; done
grep -q "tick 1 at" "$2" || { echo "no first tick" >&2; exit 1; }
# The window must have the focus before its practice keys count.
for _ in $(seq 500); do
  [ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" = "The DREV Back Panel Keyboard in Use   (for other applications as well)     v.5.4" ] && break
  sleep 0.01
done
sleep 1
resting=$(ticks "$1" "$2")
[ "$resting" -le 2 ] || { echo "$resting ticks in a second at rest: the poll timer did not sleep" >&2; exit 1; }
xdotool keydown f
for _ in $(seq 500); do grep -q "tick 30 at" "$2" && break; sleep 0.01; done
xdotool keyup f
grep -q "tick 30 at" "$2" || { echo "a held chord key did not wake the poll timer" >&2; exit 1; }
kill -0 "$pid"
INNER
"$with_display" bash "$work/run.sh" "$program" "$work/ticks" || fail "the program did not poll as it should: $(cat "$work/ticks")"
echo "PASS"
