#!/usr/bin/env bash
# In CI, as root: the package installs with apt-get, its programs run from
# /usr/bin, and it is removed again so the machine stays as it was.
source "$(dirname "$0")/common.sh"
if [[ $(id -u) != 0 || -z ${CI:-} ]]; then
  echo "skipped: installs the package on this machine, so it runs only as root with CI set"
  exit "$SKIP"
fi
if dpkg-query -W -f='${Status}' drev-keyboard 2>/dev/null | grep -q 'install ok installed'; then
  echo "skipped: drev-keyboard is already installed here; leaving it alone"
  exit "$SKIP"
fi
if ! is_built drev-keyboard; then
  echo "skipped: drev-keyboard is not built yet"
  exit "$SKIP"
fi
deb=$(ls "$DREV_DEB_DIR"/*.deb 2>/dev/null | head -n 1)
[[ -f $deb ]] || { fail "no package in $DREV_DEB_DIR"; finish; }

export DEBIAN_FRONTEND=noninteractive
remove() { apt-get remove -y -qq drev-keyboard >/dev/null 2>&1 || fail "apt-get remove drev-keyboard failed"; }
log=$DREV_DEB_DIR/apt-install.log
if ! apt-get install -y -qq --no-install-recommends "$deb" >"$log" 2>&1; then
  cat "$log" >&2
  fail "apt-get install $deb failed"
  finish
fi
trap remove EXIT

for p in $DREV_BUILT; do
  [[ $(command -v "$p") == /usr/bin/$p ]] || fail "$p is not found at /usr/bin/$p but at '$(command -v "$p")'"
  check_version "/usr/bin/$p"
done
dpkg -L drev-keyboard | grep -qx /usr/lib/udev/rules.d/70-drev-keyboard-uinput.rules ||
  fail "the udev rule is not installed where udev reads it"
if command -v man >/dev/null; then
  [[ $(man -w drev-keyboard 2>/dev/null) == /usr/share/man/man1/drev-keyboard.1.gz ]] ||
    fail "man does not find drev-keyboard's page"
fi

remove
trap - EXIT
[[ ! -e /usr/bin/drev-keyboard ]] || fail "/usr/bin/drev-keyboard is still there after apt-get remove"
finish
