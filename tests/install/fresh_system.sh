#!/usr/bin/env bash
# The package's dependencies resolve from the Debian archive alone, as on a
# fresh system: apt-get simulates the install with an empty package database,
# so nothing that happens to be installed here can stand in for the archive.
source "$(dirname "$0")/common.sh"
deb=$(ls "$DREV_DEB_DIR"/*.deb 2>/dev/null | head -n 1)
[[ -f $deb ]] || { fail "no package in $DREV_DEB_DIR"; finish; }
if [[ -z $(apt-cache show libc6 2>/dev/null) ]]; then
  echo "skipped: apt has no package lists here; run 'apt-get update' first"
  exit "$SKIP"
fi
empty_status=$(mktemp)
trap 'rm -f "$empty_status"' EXIT
if ! plan=$(apt-get install --simulate --no-install-recommends \
              -o Dir::State::status="$empty_status" "$deb" 2>&1); then
  fail "apt-get cannot install $(basename "$deb") on a fresh system:"$'\n'"$(grep -v '^\(Inst\|Conf\) ' <<<"$plan")"
elif ! grep -q '^Inst drev-keyboard ' <<<"$plan"; then
  fail "apt-get's plan does not install drev-keyboard:"$'\n'"$plan"
fi
finish
