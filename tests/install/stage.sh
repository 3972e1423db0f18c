#!/usr/bin/env bash
# Installs the build tree into a fresh staging folder, under /usr as the
# package does, for the checks that follow.
source "$(dirname "$0")/common.sh"
rm -rf "$DREV_STAGE"
if ! DESTDIR="$DREV_STAGE" cmake --install "$DREV_BUILD_DIR" --prefix /usr >"$DREV_STAGE.log" 2>&1; then
  cat "$DREV_STAGE.log" >&2
  fail "cmake --install into $DREV_STAGE failed"
fi
finish
