#!/usr/bin/env bash
# `make run` on a clean Debian 12: a minimal system made with debootstrap
# (a chroot), the source tree copied in, and `make run` run there as root.
# It must install only scripts/install-deps.sh's --run list (and what those
# packages pull in), build the program, and start it: in the chroot there
# is no desktop, so the program's one line says it needs one. No display
# server, window manager or test tool may have come along.
#   clean_debian_run.sh SOURCE_DIR WORK_DIR
# Slow (it downloads and builds everything) and needs the Debian archive:
# it runs only with DREV_TEST_CLEAN_DEBIAN=1, and skips otherwise.
set -uo pipefail
source_dir=$1
work=$2
SKIP=77
if [ "${DREV_TEST_CLEAN_DEBIAN:-}" != 1 ]; then
  echo "skipped: set DREV_TEST_CLEAN_DEBIAN=1 to build and run on a clean Debian 12 (slow, needs the archive)"
  exit $SKIP
fi
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root for debootstrap and chroot"; exit $SKIP; }
command -v debootstrap >/dev/null || { echo "debootstrap is missing: apt-get install debootstrap" >&2; exit 1; }
mkdir -p "$work"
root=$work/chroot
cleanup() { umount "$root/proc" 2>/dev/null; }
trap cleanup EXIT
set -e
if [ ! -x "$root/usr/bin/apt-get" ]; then
  rm -rf "$root"
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$work/debootstrap.log"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
rm -rf "$root/src"
mkdir "$root/src"
git -C "$source_dir" ls-files -z | (cd "$source_dir" && xargs -0 cp --parents -t "$root/src")
chroot "$root" apt-get update -qq
# make itself comes first: the clean system has none.
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends make >/dev/null
before=$(chroot "$root" dpkg-query -W -f '${Package}\n' | sort)
set +e
# Three compile jobs, as on a machine shared with other builds.
chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root CMAKE_BUILD_PARALLEL_LEVEL=3 \
  bash -c 'cd /src && make run' >"$work/make-run.log" 2>&1
status=$?
set -e
after=$(chroot "$root" dpkg-query -W -f '${Package}\n' | sort)
failures=0
grep -q '^drev-keyboard: needs a desktop session' "$work/make-run.log" ||
  { echo "FAIL: make run did not build and start the program (status $status):"; tail -30 "$work/make-run.log"; failures=1; }
added=$(comm -13 <(echo "$before") <(echo "$after"))
for unwanted in xvfb xserver-common openbox sway foot wtype xdotool libgtest-dev libbenchmark-dev lintian trayer at-spi2-core; do
  if grep -qx "$unwanted" <<<"$added"; then echo "FAIL: make run installed $unwanted"; failures=1; fi
done
echo "make run installed $(wc -l <<<"$added") packages"
[ $failures -eq 0 ] && echo PASS
exit $failures
