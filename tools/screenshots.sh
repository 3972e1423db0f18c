#!/usr/bin/env bash
# Saves a screenshot of every window of drev-keyboard, for review.
#   tools/screenshots.sh BUILD_DIR [OUT_DIR]
# Starts a private X server (Xvfb) with the openbox window manager on a free
# display, opens each window through the build's drev-window-shots helper,
# and writes Form1.png ... Form11.png, two views of the enlarged main window
# and desktop.png into OUT_DIR (default: BUILD_DIR/screenshots).
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD_DIR [OUT_DIR]" >&2
  exit 2
fi
build=$1
out=${2:-$build/screenshots}
shots=$build/tests/windows/drev-window-shots
if [ ! -x "$shots" ]; then
  echo "screenshots: $shots is missing; build it first: cmake --build $build --target drev-window-shots" >&2
  exit 1
fi
for tool in Xvfb openbox xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done

# A free display number: no socket and no lock file.
display=
for n in $(seq 91 199); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=:$n; break; fi
done
[ -n "$display" ] || { echo "screenshots: no free X display number in :91..:199" >&2; exit 1; }

runtime=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
  sleep 0.05
done
DISPLAY=$display xdpyinfo >/dev/null 2>&1 || { echo "screenshots: Xvfb did not start on $display" >&2; exit 1; }

DISPLAY=$display openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

mkdir -p "$out"
env -u WAYLAND_DISPLAY DISPLAY="$display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$runtime" "$shots" "$out"
echo "screenshots: written to $out"
