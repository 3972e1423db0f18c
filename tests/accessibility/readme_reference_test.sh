#!/bin/sh
# The README's chord keys and mode chords are the reference's own lines:
# every line of those sections of `drev-layout-text --reference` is in it.
set -eu
layout_text=$1
readme=$2
missing=0
"$layout_text" --reference | awk '
  /^$/ { keep = 0 }
  keep { print }
  /^(The chord keys|The mode chords|Braille signs)$/ { keep = 1 }' >"${TMPDIR:-/tmp}/reference-lines.$$"
while IFS= read -r line; do
  if ! grep -qxF -- "$line" "$readme"; then
    echo "README.md lacks the reference line: $line" >&2
    missing=1
  fi
done <"${TMPDIR:-/tmp}/reference-lines.$$"
rm -f "${TMPDIR:-/tmp}/reference-lines.$$"
[ "$missing" -eq 0 ] && echo "README.md has the chord keys, mode chords and Braille signs of the reference"
exit "$missing"
