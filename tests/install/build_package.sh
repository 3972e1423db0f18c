#!/usr/bin/env bash
# Builds the Debian package from the finished build tree into a folder of
# its own, so that `make package`'s output is left alone.
source "$(dirname "$0")/common.sh"
rm -rf "$DREV_DEB_DIR"
mkdir -p "$DREV_DEB_DIR"
if ! cpack -G DEB --config "$DREV_BUILD_DIR/CPackConfig.cmake" -B "$DREV_DEB_DIR" >"$DREV_DEB_DIR/cpack.log" 2>&1; then
  cat "$DREV_DEB_DIR/cpack.log" >&2
  fail "cpack -G DEB failed"
fi
debs=("$DREV_DEB_DIR"/*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
  fail "expected one .deb in $DREV_DEB_DIR, found: ${debs[*]}"
else
  echo "built ${debs[0]}"
fi
finish
