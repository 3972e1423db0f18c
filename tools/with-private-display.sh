#!/usr/bin/env bash
# Runs a command on a private X server, so that it never touches the user's
# desktop:   tools/with-private-display.sh [--window-manager] COMMAND [ARG...]
# Starts Xvfb on a display number of its own choosing (and openbox with
# --window-manager), runs COMMAND with DISPLAY set and a private
# XDG_RUNTIME_DIR, stops the server again and exits with COMMAND's status.
set -euo pipefail

window_manager=no
if [ "${1:-}" = --window-manager ]; then window_manager=yes; shift; fi
if [ $# -eq 0 ]; then
  echo "usage: $0 [--window-manager] COMMAND [ARG...]" >&2
  exit 2
fi
needed=(Xvfb xdpyinfo)
[ $window_manager = yes ] && needed+=(openbox)
for tool in "${needed[@]}"; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done

runtime=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait "${pids[@]}" 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to the file, so
# that scripts started side by side never share a server. -noreset: a server
# resets when its last client leaves (the readiness probe below), and a
# client that connects meanwhile is refused.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$runtime/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do
  [ -s "$runtime/display" ] && break
  sleep 0.025
done
[ -s "$runtime/display" ] || { echo "$0: Xvfb did not start" >&2; exit 1; }
display=:$(tr -d '[:space:]' <"$runtime/display")
for _ in $(seq 100); do
  DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
  sleep 0.05
done
DISPLAY=$display xdpyinfo >/dev/null 2>&1 || { echo "$0: Xvfb on $display does not answer" >&2; exit 1; }

if [ $window_manager = yes ]; then
  DISPLAY=$display openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 0.5
fi

status=0
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" XDG_RUNTIME_DIR="$runtime" "$@" || status=$?
exit $status
