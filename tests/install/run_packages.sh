#!/usr/bin/env bash
# `make run` installs only what building and running the program need: the
# --run list of scripts/install-deps.sh, resolved by apt-get from the Debian
# archive alone (an empty package database, as on a fresh system), brings
# no display server, window manager, login session or test tool; and the
# full list (`make test`) holds all of it. The build on a truly clean system
# is clean_debian_run.sh.
source "$(dirname "$0")/common.sh"
script=$DREV_SOURCE_DIR/scripts/install-deps.sh
if [[ -z $(apt-cache show libc6 2>/dev/null) ]]; then
  echo "skipped: apt has no package lists here; run 'apt-get update' first"
  exit "$SKIP"
fi
mapfile -t run_list < <("$script" --list-run)
((${#run_list[@]} > 0)) || { fail "install-deps.sh --list-run lists nothing"; finish; }
empty_status=$(mktemp)
trap 'rm -f "$empty_status"' EXIT
if ! plan=$(apt-get install --simulate --no-install-recommends -o Dir::State::status="$empty_status" \
              "${run_list[@]}" 2>&1); then
  fail "apt-get cannot install the --run list on a fresh system:"$'\n'"$plan"
fi
installed=$(sed -n 's/^Inst \([^ ]*\) .*/\1/p' <<<"$plan")
for package in "${run_list[@]}"; do
  grep -qx "$package" <<<"$installed" || fail "the plan does not install $package from the --run list"
done
# What the tests need and a desktop user does not want: display servers and
# window managers show up as login sessions.
for unwanted in xvfb xserver-xorg-core xserver-common openbox sway foot wtype xterm xdotool trayer \
                libgtest-dev libbenchmark-dev lintian at-spi2-core dbus-daemon; do
  grep -qx "$unwanted" <<<"$installed" && fail "make run would install $unwanted"
done
# The full list is the --run list and the rest.
full=$(sed -n '/^run_packages=(/,/^)/p; /^test_packages=(/,/^)/p' "$script")
for package in xvfb sway openbox libgtest-dev trayer desktop-file-utils "${run_list[@]}"; do
  grep -qw -- "$package" <<<"$full" || fail "install-deps.sh without options does not install $package"
done
finish
