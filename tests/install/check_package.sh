#!/usr/bin/env bash
# The Debian package: its control fields, its dependencies as the libraries
# the programs link require them, and its contents as dpkg-deb lists them.
source "$(dirname "$0")/common.sh"
deb=$(ls "$DREV_DEB_DIR"/*.deb 2>/dev/null | head -n 1)
[[ -f $deb ]] || { fail "no package in $DREV_DEB_DIR"; finish; }

field() { dpkg-deb -f "$deb" "$1"; }
expect_field() { # NAME VALUE
  local value
  value=$(field "$1")
  [[ $value == "$2" ]] || fail "$1 is '$value', expected '$2'"
}
expect_field Package drev-keyboard
expect_field Version "$DREV_VERSION"
expect_field Section utils
expect_field Architecture "$(dpkg --print-architecture)"
name_and_address='^[^<]+ <[^@>]+@[^>]+>$'
[[ $(field Maintainer) =~ $name_and_address ]] || fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
description=$(field Description)
(($(wc -l <<<"$description") >= 2)) || fail "Description has no long text: '$description'"
[[ $(basename "$deb") == "drev-keyboard_${DREV_VERSION}_$(dpkg --print-architecture).deb" ]] ||
  fail "package file is named $(basename "$deb")"

# Depends comes from dpkg-shlibdeps: one entry per library package.
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
needs() { # PACKAGE WHY
  grep -qx "$1" <<<"$depends" || fail "Depends lacks $1 ($2): $(field Depends)"
}
if [[ -n $DREV_BUILT ]]; then
  needs libc6 "every program"
  needs libstdc++6 "every program"
else
  note_skip "no program is built yet, so Depends was not checked"
fi
if is_built drev-keyboard; then
  needs libqt6widgets6 "drev-keyboard's windows"
  needs liblouis20 "--braille-table"
  needs liblouis-data "the Braille tables"
else
  note_skip "drev-keyboard is not built yet, so its Qt dependency was not checked"
fi
if is_built drev-keyboard || is_built drev-type; then
  needs libxtst6 "the XTest typer"
  needs libwayland-client0 "the wayland typer"
fi
if is_built drev-keyboard; then
  recommends=$(field Recommends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
  grep -qx qt6-wayland <<<"$recommends" ||
    fail "Recommends lacks qt6-wayland (the windows in a Wayland session): '$(field Recommends)'"
fi

# Contents: exactly the files of a complete install, under /usr, owned by
# root, programs executable and nothing else.
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sed 's|^\./||' | LC_ALL=C sort)
id=$(grep -o 'usr/share/applications/[^/]*\.desktop$' <<<"$files" | head -n 1 | xargs -r basename -s .desktop)
[[ -n $id ]] || fail "the package holds no desktop entry"
expected=$(expected_files "$id")
if [[ $files != "$expected" ]]; then
  fail "package files differ from the expected list (< expected, > packaged):"
  diff <(echo "$expected") <(echo "$files") | grep '^[<>]' >&2
fi
while read -r mode owner _ _ _ path; do
  [[ $owner == root/root ]] || fail "$path is owned by $owner"
  case $mode in
    d*) ;;
    -rwxr-xr-x) [[ $path == ./usr/bin/* ]] || fail "$path is executable" ;;
    -rw-r--r--) [[ $path != ./usr/bin/* ]] || fail "$path is not executable" ;;
    *) fail "$path has mode $mode" ;;
  esac
done <<<"$listing"

# Installed programs are stripped: debug info belongs in a -dbgsym package.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
for p in $DREV_BUILT; do
  type=$(file -b "$unpacked/usr/bin/$p")
  [[ $type == ELF*", stripped"* ]] || fail "usr/bin/$p is not a stripped program: $type"
done

# The maintainer script that applies the udev rule at once is executable.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -tvf -)
grep -Eq '^-rwxr-xr-x .*postinst$' <<<"$control" || fail "postinst is missing or not executable: $control"
finish
