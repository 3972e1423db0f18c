#!/usr/bin/env bash
# The installed desktop entry and AppStream metainfo pass their validators
# and agree with each other and with the files beside them.
source "$(dirname "$0")/common.sh"
stage=$DREV_STAGE
id=$(app_id_in "$stage") || { fail "no app id"; finish; }
desktop=$stage/usr/share/applications/$id.desktop
metainfo=$stage/usr/share/metainfo/$id.metainfo.xml

# Runs an AppStream validator; an error or a warning counts as a failure.
validate() {
  local out
  out=$("$@" 2>&1)
  local status=$?
  if ((status != 0)) || grep -q '^[[:space:]]*[EW]:' <<<"$out"; then
    fail "$* (exit $status):"$'\n'"$out"
  fi
}
# desktop-file-validate prints nothing for a clean file; hints count too.
out=$(desktop-file-validate "$desktop" 2>&1)
status=$?
if ((status != 0)) || [[ -n $out ]]; then
  fail "desktop-file-validate $id.desktop (exit $status):"$'\n'"$out"
fi
validate appstreamcli validate --no-net "$metainfo"
# The tree check also finds the desktop entry that the metainfo launches.
validate appstreamcli validate-tree --no-net "$stage/usr"

desktop_key() { sed -n "s/^$1=//p" "$desktop" | head -n 1; }
xml_values() { grep -o "<$1[^>]*>[^<]*</$1>" "$metainfo" | sed 's/<[^>]*>//g'; }

[[ $(xml_values id) == "$id" ]] || fail "metainfo id '$(xml_values id)' is not the desktop entry's name '$id'"
[[ $(xml_values launchable) == "$id.desktop" ]] || fail "metainfo launches '$(xml_values launchable)', not '$id.desktop'"

icon=$(desktop_key Icon)
for size in 32x32 scalable; do
  found=$(find "$stage/usr/share/icons/hicolor/$size/apps" -name "$icon.*" 2>/dev/null)
  [[ -n $found ]] || fail "desktop entry names icon '$icon', which is not installed at $size"
done

exec_program=$(desktop_key Exec | cut -d' ' -f1)
[[ $exec_program == drev-keyboard ]] || fail "desktop entry starts '$exec_program', not drev-keyboard"
if is_built drev-keyboard; then
  [[ -x $stage/usr/bin/$exec_program ]] || fail "desktop entry starts '$exec_program', which is not installed in /usr/bin"
else
  note_skip "drev-keyboard is not built yet, so the desktop entry's program was not checked"
fi

# The action that types into every application starts the PC keyboard's chord keys.
action_exec=$(sed -n '/^\[Desktop Action EveryApplication\]/,/^\[/s/^Exec=//p' "$desktop")
[[ $action_exec == "drev-keyboard --port keyboard" ]] ||
  fail "the desktop entry's action EveryApplication runs '$action_exec', not 'drev-keyboard --port keyboard'"
grep -q '^Actions=EveryApplication;$' "$desktop" || fail "the desktop entry does not list its action EveryApplication"
grep -q 'group input' "$metainfo" || fail "the metainfo does not say what the program needs"

provided=$(xml_values binary | LC_ALL=C sort | tr '\n' ' ')
wanted=$(printf '%s\n' $DREV_PROGRAMS | LC_ALL=C sort | tr '\n' ' ')
[[ $provided == "$wanted" ]] || fail "metainfo provides '$provided', the package holds '$wanted'"

release=$(grep -o '<release [^>]*version="[^"]*"' "$metainfo" | head -n 1 | sed 's/.*version="//; s/"$//')
[[ $release == "$DREV_VERSION" ]] || fail "newest release in the metainfo is '$release', the program is $DREV_VERSION"
finish
