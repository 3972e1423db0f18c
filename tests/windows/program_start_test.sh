#!/usr/bin/env bash
# drev-keyboard as a whole: without a desktop it can use, it says so in one
# line and exits 1 at once, never with Qt's abort; on a private X server it
# starts and polls, its poll timer sleeping at rest and woken by a key, also
# beside a dead Wayland socket.
#   program_start_test.sh PROGRAM WITH_PRIVATE_DISPLAY
set -uo pipefail
program=$1
with_display=$2
source "$(dirname "$0")/../support/script_rig.sh"

# A display number with neither a socket nor a lock file.
free_display() {
  local n=$((600 + $$ % 300))
  while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
  echo ":$n"
}
dead=$(free_display)

# A live X server that lets in only clients with its cookie.
cookie=$(mcookie)
: >"$work/server-auth"
xauth -f "$work/server-auth" add :0 . "$cookie"
Xvfb -displayfd 3 -auth "$work/server-auth" -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 400); do [ -s "$work/display" ] && break; sleep 0.025; done
guarded=:$(tr -d '[:space:]' <"$work/display")
: >"$work/client-auth"
xauth -f "$work/client-auth" add "$guarded" . "$cookie"
for _ in $(seq 200); do XAUTHORITY=$work/client-auth xdpyinfo -display "$guarded" >/dev/null 2>&1 && break; sleep 0.05; done
XAUTHORITY=$work/client-auth xdpyinfo -display "$guarded" >/dev/null 2>&1 || fail "the guarded Xvfb on $guarded does not answer"

# A Wayland socket whose compositor is gone.
mkdir -m 700 "$work/runtime"
perl -MSocket -e 'socket(my $s, PF_UNIX, SOCK_STREAM, 0) or die "$!\n"; bind($s, pack_sockaddr_un($ARGV[0])) or die "$!\n"' \
  "$work/runtime/wayland-dead" || fail "cannot leave a dead socket"

# Each case: a name, the environment (as env(1) arguments, after every
# display variable is unset) and what the one line must hold.
need="drev-keyboard: needs a desktop session (X11 or Wayland): "
cases=(
  "no display at all||${need}neither DISPLAY nor WAYLAND_DISPLAY is set"
  "a dead local display|DISPLAY=$dead|${need}no X server answers on DISPLAY $dead"
  "a remote display nobody serves|DISPLAY=localhost:97|${need}no X server answers on DISPLAY localhost:97"
  "a remote display by address|DISPLAY=127.0.0.1:97|${need}no X server answers on DISPLAY 127.0.0.1:97"
  "a malformed display|DISPLAY=garbage|${need}DISPLAY is \"garbage\", not a display name such as :0 or host:0"
  "a display number that is no number|DISPLAY=:abc|${need}DISPLAY is \":abc\", not a display name"
  "a display without a number|DISPLAY=:|${need}DISPLAY is \":\", not a display name"
  "a line end in DISPLAY, shown escaped|DISPLAY=:1\\n2|${need}DISPLAY is \":1\\n2\", not a display name"
  "a live server refusing authorization|DISPLAY=$guarded XAUTHORITY=$work/nothing|${need}the X server on DISPLAY $guarded refuses the connection: Authorization required"
  "a screen the server lacks|DISPLAY=$guarded.7 XAUTHORITY=$work/client-auth|${need}the X server on DISPLAY $guarded.7 has no screen 7"
  "WAYLAND_DISPLAY names a dead socket|WAYLAND_DISPLAY=wayland-dead|${need}no Wayland compositor answers on WAYLAND_DISPLAY wayland-dead (Connection refused); DISPLAY is not set"
  "WAYLAND_DISPLAY names no socket|WAYLAND_DISPLAY=wayland-none|${need}no Wayland compositor answers on WAYLAND_DISPLAY wayland-none (No such file or directory); DISPLAY is not set"
  "a dead socket and a dead display|WAYLAND_DISPLAY=wayland-dead DISPLAY=$dead|; no X server answers on DISPLAY $dead"
  "xcb asked for without a server|QT_QPA_PLATFORM=xcb|${need}DISPLAY is not set"
  "xcb asked for, its server gone|QT_QPA_PLATFORM=xcb DISPLAY=$dead|${need}no X server answers on DISPLAY $dead"
  "a platform Qt does not have|QT_QPA_PLATFORM=bogus DISPLAY=$guarded XAUTHORITY=$work/client-auth|${need}QT_QPA_PLATFORM names \"bogus\", a platform this Qt does not have (it has: "
  "a platform that cannot open a window|QT_QPA_PLATFORM=linuxfb:fb=/nonexistent/fb0|drev-keyboard: the desktop toolkit (Qt) cannot start: Cannot create window: no screens available"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name settings wanted <<<"$row"
  read -ra written <<<"$settings"
  assignments=()
  for assignment in "${written[@]}"; do assignments+=("$(printf '%b' "$assignment")"); done
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
    XDG_RUNTIME_DIR="$work/runtime" "${assignments[@]}" \
    timeout 20 "$program" --port simulated >"$work/out" 2>"$work/err" || status=$?
  # The Qt platform that fails only at its first window has said which port
  # and typer it took (and that there is no tray) before: its error is the
  # last line.
  last=$(tail -n 1 "$work/err")
  errors=$(grep -cv -e '^drev-keyboard: port: ' -e '^drev-keyboard: notice: no tray' "$work/err")
  if [ $status -ne 1 ] || [ "$errors" -ne 1 ] || [ -s "$work/out" ] || [[ $last != *"$wanted"* ]]; then
    fail "$name: exit status $status, standard error:"$'\n'"$(sed 's/^/    /' "$work/err")"
  fi
done

# On a private X server: the program starts and ticks; at rest the poll
# timer sleeps, and a chord key held on the practice keyboard wakes it to
# tick every 30 ms. So too when WAYLAND_DISPLAY names a dead socket: Qt is
# not made to try it first.
cat >"$work/run.sh" <<'INNER'
set -euo pipefail
ticks() { grep -c "tick [0-9]* at" "$2" || true; }
DREV_REPORT_TICKS=40 "$1" --port simulated 2>"$2" &
pid=$!
# Ended before its X server goes, so that it does not see the server die.
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT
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
for wayland in "" wayland-dead; do
  what="on X${wayland:+ beside a dead Wayland socket}:"
  # The private display's own script clears WAYLAND_DISPLAY: set it inside.
  if ! DREV_TEST_RUNTIME=$work/runtime DREV_TEST_WAYLAND=$wayland "$with_display" bash -c \
      'env XDG_RUNTIME_DIR=$DREV_TEST_RUNTIME ${DREV_TEST_WAYLAND:+WAYLAND_DISPLAY=$DREV_TEST_WAYLAND} bash "$@"' _ \
      "$work/run.sh" "$program" "$work/ticks"; then
    fail "$what the program did not poll as it should: $(cat "$work/ticks")"
  fi
  if grep -v '^drev-keyboard: ' "$work/ticks" | grep -q .; then
    fail "$what Qt complained: $(cat "$work/ticks")"
  fi
done
finish
