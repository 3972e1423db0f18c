#!/usr/bin/env bash
# Installs the Debian 12 packages DREV Keyboard needs. With --run only what
# building and running the program need (`make run`); without options also
# what its tests, benchmarks and package checks need (`make test`); with
# --fuzz also clang and its libFuzzer, for `make fuzz`; with --desktops also
# GNOME Shell and KDE Plasma, for `make test-desktops`.
# Safe to run again: it installs only what is missing.
set -euo pipefail

run_packages=(
  # build
  cmake ninja-build g++ pkg-config make
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # the chord trainer's progress plot (Qt Charts' CMake files need Qt's OpenGL ones)
  qt6-charts-dev libqt6opengl6-dev
  libx11-dev libxtst-dev libxi-dev libx11-xcb-dev libxcb1-dev libxkbcommon-dev libxkbcommon-x11-dev libevdev-dev
  # the uinput typer reads GNOME's layout settings (GIO) and localed (D-Bus)
  libglib2.0-dev
  # the Wayland typer: the client library and wayland-scanner, which turns
  # the virtual-keyboard protocol's description into code
  libwayland-dev libwayland-bin
  # the program's windows in a Wayland session (Qt's Wayland platform)
  qt6-wayland
  # the desktop check connects as Qt will: libxcb (libwayland-client and,
  # for the tests' own compositor, libwayland-server come with libwayland-dev)
  libxcb1-dev
  # the pictures are drawn in DejaVu Sans, its oblique faces included
  fonts-dejavu-core fonts-dejavu-extra
)

test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  # tests: a private X server, a window manager, real X clients
  # (setxkbmap from x11-xkb-utils loads the layouts the typing tests type in)
  xvfb openbox xterm xdotool x11-utils x11-xserver-utils x11-xkb-utils xinput
  # tests: GTK 3 and GTK 4 entries as receivers of typed text, on X11 and
  # Wayland (tests/support/receivers)
  python3-gi gir1.2-gtk-3.0 gir1.2-gtk-4.0
  # tests and benchmarks on Wayland: a headless compositor, a terminal, the
  # typing tool to compare with
  sway foot wtype
  # the Wayland typing tests' X11 clients under XWayland
  xwayland
  # tests: an input event device served through FUSE (run as root)
  libfuse3-dev
  # tests of the uinput typer's settings reader: GNOME's schema, a private D-Bus, a stand-in localed
  gsettings-desktop-schemas dbus-daemon python3-gi
  # tests as a screen reader meets the program: a private D-Bus session with
  # at-spi2-core, read through pyatspi
  dbus-bin at-spi2-core python3-pyatspi
  # an X server that refuses clients without its cookie
  xauth
  # tests: libinput's own check of the packaged quirk for the virtual keyboard
  libinput-tools
  # tests of the tray control: a real X11 tray host (XEmbed)
  trayer
  # benchmarks: peak memory of a run
  time
  # the Braille mode's other languages and contracted Braille: liblouis and
  # its tables
  liblouis-dev liblouis-data
  # packaging checks
  dpkg-dev file desktop-file-utils appstream groff-base man-db lintian
  # tests on a real Linux kernel (tests/vm): QEMU boots Debian's stock kernel
  # (fetched below) with a busybox initramfs; inside the guest, udev and
  # libinput classify devices, and Xorg (dummy video, libinput input) and
  # sway (through seatd) are real display servers reading real devices
  qemu-system-x86 busybox-static cpio kmod
  udev libinput-tools seatd
  xserver-xorg-core xserver-xorg-input-libinput xserver-xorg-video-dummy
)

# The tests on real desktops in that guest (`make test-desktops`, about
# 1 GB): GNOME Shell with IBus and the AppIndicator extension, KDE Plasma on
# KWin, and Qt 5's Wayland platform for Plasma's own programs.
desktop_packages=(
  gnome-shell mutter gnome-shell-extension-appindicator ibus
  kwin-wayland kwin-x11 plasma-workspace plasma-desktop kactivitymanagerd qtwayland5 wayland-utils
)

# The tests on a real kernel boot Debian's stock kernel: unpacked, never
# installed, and only for the tests.
vm_kernel=yes
fetch_vm_kernel() {
  [ $vm_kernel = yes ] || exit 0
  exec "$(dirname "$0")/../tests/vm/fetch-kernel.sh"
}

case "${1:-}" in
  --run) packages=("${run_packages[@]}"); vm_kernel=no ;;
  "") packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  --fuzz) packages=("${run_packages[@]}" "${test_packages[@]}" clang libclang-rt-14-dev llvm) ;;
  --desktops) packages=("${run_packages[@]}" "${test_packages[@]}" "${desktop_packages[@]}") ;;
  --list-run) printf '%s\n' "${run_packages[@]}"; exit 0 ;;
  *) echo "usage: $0 [--run | --fuzz | --desktops | --list-run]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages are installed"
  fetch_vm_kernel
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
fetch_vm_kernel
