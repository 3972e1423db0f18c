#!/usr/bin/env bash
# Downloads Debian's stock kernel package named in kernel.env and unpacks it
# (never installs it) into KERNEL_CACHE, with the modules' dependency lists
# that modprobe reads in the guest. Safe to run again: it does nothing when
# the pinned version is there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=kernel.env
. "$here/kernel.env"

stamp="$KERNEL_CACHE/package-version"
if [ "$(head -n1 "$stamp" 2>/dev/null)" = "$KERNEL_PACKAGE=$KERNEL_VERSION" ]; then
  echo "fetch-kernel: $KERNEL_PACKAGE $KERNEL_VERSION is in $KERNEL_CACHE"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

package="$KERNEL_PACKAGE"
version="$KERNEL_VERSION"
if ! apt-get download -qq "$package=$version" 2>/dev/null; then
  # The archive keeps only the newest kernel of a release: take that one.
  package=$(apt-cache depends linux-image-amd64 | sed -n 's/.*Depends: \(linux-image-[^ ]*\)/\1/p' | head -n1)
  version=$(apt-cache policy "$package" | sed -n 's/.*Candidate: //p')
  echo "fetch-kernel: $KERNEL_PACKAGE=$KERNEL_VERSION is no longer in the archive;" \
       "taking $package=$version (update tests/vm/kernel.env once its tests pass)" >&2
  apt-get download -qq "$package=$version"
fi

"${sudo[@]}" rm -rf "$KERNEL_CACHE"
"${sudo[@]}" mkdir -p "$KERNEL_CACHE"
"${sudo[@]}" dpkg-deb -x ./*.deb "$KERNEL_CACHE"
release=$(basename "$(ls -d "$KERNEL_CACHE"/lib/modules/*)")
"${sudo[@]}" depmod -b "$KERNEL_CACHE" "$release"
# The version asked for, then the one unpacked.
printf '%s\n%s\n' "$KERNEL_PACKAGE=$KERNEL_VERSION" "$package=$version" | "${sudo[@]}" tee "$stamp" >/dev/null
echo "fetch-kernel: $package $version unpacked in $KERNEL_CACHE (modules $release)"
