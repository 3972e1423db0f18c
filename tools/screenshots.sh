#!/usr/bin/env bash
# Saves a screenshot of every window of drev-keyboard, for review.
#   tools/screenshots.sh BUILD_DIR [OUT_DIR]
# On a private X server with the openbox window manager, the build's
# drev-window-shots helper opens each window and writes Form1.png ...
# Form11.png, two views of the enlarged main window and desktop.png into
# OUT_DIR (default: BUILD_DIR/screenshots).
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
mkdir -p "$out"
"$(dirname "$0")/with-private-display.sh" --window-manager "$shots" "$out"
echo "screenshots: written to $out"
