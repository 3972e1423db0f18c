#!/usr/bin/env bash
# The README's command-line synopsis is each program's own: the usage lines
# that --help prints stand in the README as they are (without "Usage: "),
# and every option --help lists is named in the README (as `--option`).
source "$(dirname "$0")/common.sh"
readme=$DREV_SOURCE_DIR/README.md
readme_text=$(<"$readme")

declare -A path=([drev-keyboard]=app/drev-keyboard [drev-replay]=tools/drev-replay/drev-replay
                 [drev-type]=tools/drev-type/drev-type)
for p in $DREV_PROGRAMS; do
  if ! is_built "$p"; then
    note_skip "$p is not built yet, so the README was not compared with its --help"
    continue
  fi
  help=$(run_without_display "$DREV_BUILD_DIR/${path[$p]}" --help 2>&1)
  status=$?
  ((status == 0)) || { fail "$p --help exited $status"; continue; }

  # The usage: its first line and the lines indented under it.
  usage=$(awk 'NR == 1 { sub(/^Usage: /, ""); print; next } /^ / { print; next } { exit }' <<<"$help")
  [[ $usage == "$p "* ]] || { fail "$p --help does not begin with its usage: $usage"; continue; }
  # Indented under the usage's first line, by the length of "Usage: ".
  usage=$(sed '2,$s/^       //' <<<"$usage")
  if [[ $readme_text != *"$usage"* ]]; then
    fail "README.md lacks $p's usage as --help prints it:"$'\n'"$usage"
  fi

  for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    grep -qF -- "\`$option" "$readme" || fail "$p --help lists $option, which README.md does not name"
  done
done
finish
