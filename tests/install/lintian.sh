#!/usr/bin/env bash
# Debian's own package checker finds no error and no warning in the package:
# missing copyright, unstripped programs, bad modes, malformed control data.
source "$(dirname "$0")/common.sh"
command -v lintian >/dev/null || { echo "lintian is missing: run scripts/install-deps.sh" >&2; exit 1; }
deb=$(ls "$DREV_DEB_DIR"/*.deb 2>/dev/null | head -n 1)
[[ -f $deb ]] || { fail "no package in $DREV_DEB_DIR"; finish; }
if ! report=$(lintian --fail-on error,warning --info "$deb" 2>&1); then
  fail "lintian finds faults in $(basename "$deb"):"$'\n'"$report"
fi
finish
