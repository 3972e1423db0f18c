#!/usr/bin/env bash
# Every program has a man page that renders without warnings, indexes for
# apropos, carries the program's version and documents every option that
# the program's --help lists.
source "$(dirname "$0")/common.sh"
man1=$DREV_STAGE/usr/share/man/man1
command -v groff >/dev/null || { echo "groff is missing: run scripts/install-deps.sh" >&2; exit 1; }

for p in $DREV_PROGRAMS; do
  page=$man1/$p.1.gz
  [[ -f $page ]] || { fail "no man page for $p"; continue; }
  source_text=$(gzip -dc "$page") || { fail "$p.1.gz is not a valid gzip file"; continue; }

  warnings=$(groff -man -Tutf8 -ww -z <<<"$source_text" 2>&1)
  [[ -z $warnings ]] || fail "$p.1 renders with warnings:"$'\n'"$warnings"

  # Plain text, no overstriking, for reading it back.
  text=$(groff -man -Tascii -P-cbou <<<"$source_text" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES; do
    grep -q "^$section\$" <<<"$text" || fail "$p.1 has no $section section"
  done
  grep -q "DREV Keyboard $DREV_VERSION" <<<"$text" || fail "$p.1 does not carry version $DREV_VERSION"

  # The NAME line is what whatis and apropos show.
  if command -v lexgrog >/dev/null; then
    whatis=$(lexgrog "$page" 2>&1)
    [[ $whatis == *"\"$p - "* ]] || fail "$p.1 has no NAME line that apropos can read: $whatis"
  fi

  if is_built "$p"; then
    help=$(run_without_display "$DREV_STAGE/usr/bin/$p" --help 2>&1)
    status=$?
    ((status == 0)) || fail "$p --help exited $status"
    for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
      grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$text" || fail "$p --help lists $option, which its man page does not document"
    done
  else
    note_skip "$p is not built yet, so its man page was not compared with its --help"
  fi
done
finish
