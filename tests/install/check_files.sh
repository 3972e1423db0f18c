#!/usr/bin/env bash
# The staged install holds exactly the expected files, with sane modes, and
# the installed programs run from where they landed.
source "$(dirname "$0")/common.sh"
stage=$DREV_STAGE
id=$(app_id_in "$stage") || { fail "no app id"; finish; }

# Exactly the expected files: a missing one breaks the desktop, a stray one
# (a header, a test program) does not belong in a user's /usr.
actual=$(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
expected=$(expected_files "$id")
if [[ $actual != "$expected" ]]; then
  fail "installed files differ from the expected list (< expected, > installed):"
  diff <(echo "$expected") <(echo "$actual") | grep '^[<>]' >&2
fi

# Modes: programs executable, data files not, nothing writable by others.
while read -r path; do
  [[ -e $stage/$path ]] || continue
  mode=$(stat -c %a "$stage/$path")
  case $path in
    usr/bin/*) [[ $mode == 755 ]] || fail "$path has mode $mode, expected 755" ;;
    *) [[ $mode == 644 ]] || fail "$path has mode $mode, expected 644" ;;
  esac
done <<<"$expected"

# The file types behind the names.
check_type() { # PATH PATTERN
  [[ -f $stage/$1 ]] || return 0
  local type
  type=$(file -b "$stage/$1")
  [[ $type == $2 ]] || fail "$1 is '$type', expected $2"
}
check_type "usr/share/icons/hicolor/32x32/apps/$id.png" "PNG image data, 32 x 32,*"
check_type "usr/share/icons/hicolor/scalable/apps/$id.svg" "SVG Scalable Vector Graphics image*"
gzipped=(usr/share/doc/drev-keyboard/changelog.gz)
for p in $DREV_PROGRAMS; do gzipped+=("usr/share/man/man1/$p.1.gz"); done
gzipped+=(usr/share/man/man5/drev-keyboard-layout.5.gz)
for path in "${gzipped[@]}"; do
  check_type "$path" "gzip compressed data, max compression*"
done

# The rule gives /dev/uinput to the user at the seat, and never to everyone.
rules=$stage/usr/lib/udev/rules.d/70-drev-keyboard-uinput.rules
if [[ -f $rules ]]; then
  rule=$(grep -v '^[[:space:]]*\(#\|$\)' "$rules")
  for part in 'KERNEL=="uinput"' 'SUBSYSTEM=="misc"' 'TAG+="uaccess"' 'OPTIONS+="static_node=uinput"'; do
    [[ $rule == *"$part"* ]] || fail "the uinput rule lacks $part"
  done
  if grep -Eq 'MODE[[:space:]]*:?=[[:space:]]*"?0?[0-7]{2}[2367]' <<<"$rule"; then
    fail "the uinput rule makes the device writable by every user: $rule"
  fi
fi

# The chord pad template: does nothing until filled in, then gives one
# device by vendor and product to the user at the seat, before the rules
# that act on the tag (73-seat-late), and never to every user.
template=$stage/usr/share/drev-keyboard/udev/70-drev-keyboard-chord-pad.rules
if [[ -f $template ]]; then
  active=$(grep -v '^[[:space:]]*\(#\|$\)' "$template")
  [[ -z $active ]] || fail "the chord pad template has an active rule before it is filled in: $active"
  rule=$(grep -E '^#[[:space:]]*SUBSYSTEM==' "$template" | sed 's/^#[[:space:]]*//')
  for part in 'SUBSYSTEM=="input"' 'KERNEL=="event*"' 'ATTRS{id/vendor}=="VVVV"' 'ATTRS{id/product}=="PPPP"' 'TAG+="uaccess"'; do
    [[ $rule == *"$part"* ]] || fail "the chord pad template's rule lacks $part: $rule"
  done
  grep -q 'MODE[[:space:]]*:\?=' <<<"$rule" && fail "the chord pad template sets a mode: $rule"
  number=$(basename "$template" | cut -d- -f1)
  ((10#$number < 73)) || fail "the chord pad template is numbered $number, after 73-seat-late.rules"
fi

# The installed program finds the shipped layouts beside it, whatever the
# prefix it was built for.
if is_built drev-replay && [[ -d $stage/usr/share/drev-keyboard/layouts ]]; then
  typed=$(printf 'ACD\n-\n' | env -u DREV_SHIPPED_LAYOUTS \
    "$stage/usr/bin/drev-replay" --layout german - 2>&1 | grep -o '"type":"[^"]*"')
  [[ $typed == '"type":"ß"' ]] || fail "drev-replay --layout german with the installed layouts typed: $typed"
fi

# The installed programs: no path into the build tree, every library found,
# and they start from where they are.
for p in $DREV_BUILT; do
  program=$stage/usr/bin/$p
  [[ -x $program ]] || continue
  if readelf -d "$program" | grep -E 'R(UN)?PATH' | grep -q "$DREV_BUILD_DIR"; then
    fail "$p still looks for libraries in the build tree: $(readelf -d "$program" | grep -E 'R(UN)?PATH')"
  fi
  if ldd "$program" | grep -q 'not found'; then
    fail "$p needs libraries that are not found: $(ldd "$program" | grep 'not found')"
  fi
  check_version "$program"
done

for p in $(missing_programs); do note_skip "$p is not built yet, so its install was not checked"; done
finish
