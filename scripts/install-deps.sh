#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing DREV
# Keyboard need. Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config make
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libx11-dev libxtst-dev libxi-dev libxkbcommon-dev libevdev-dev
  # the uinput typer reads GNOME's layout settings (GIO) and localed (D-Bus)
  libglib2.0-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # tests: a private X server, a window manager, real X clients
  # (the pictures are drawn in DejaVu Sans, its oblique faces included)
  xvfb openbox xterm xdotool x11-utils x11-xserver-utils xinput fonts-dejavu-core fonts-dejavu-extra
  # tests: an input event device served through FUSE (run as root)
  libfuse3-dev
  # tests of the uinput typer's settings reader: GNOME's schema, a private D-Bus, a stand-in localed
  gsettings-desktop-schemas dbus-daemon python3-gi
  # packaging checks
  dpkg-dev file desktop-file-utils appstream groff-base man-db lintian
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages are installed"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# Another installer may hold the package database for a while: wait for it.
wait_for_lock=(-o DPkg::Lock::Timeout=600)
"${sudo[@]}" apt-get "${wait_for_lock[@]}" update -qq
"${sudo[@]}" apt-get "${wait_for_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
