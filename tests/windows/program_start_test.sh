#!/usr/bin/env bash
# drev-keyboard as a whole: without a desktop it says so in one line and
# exits 1 at once; on a private X server it starts, polls and keeps polling.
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

# On a private X server: the program starts and ticks every 30 ms.
cat >"$work/run.sh" <<'INNER'
set -euo pipefail
DREV_REPORT_TICKS=20 "$1" --port simulated 2>"$2" &
pid=$!
for _ in $(seq 500); do grep -q "tick 20 at" "$2" && break; sleep 0.01; done
alive=0; kill -0 "$pid" 2>/dev/null && alive=1
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ $alive -eq 1 ]
INNER
"$with_display" bash "$work/run.sh" "$program" "$work/ticks" || fail "the program did not keep running: $(cat "$work/ticks")"
grep -q "tick 20 at" "$work/ticks" || fail "no 20 poll ticks within 5 s: $(cat "$work/ticks")"
echo "PASS"
