#!/usr/bin/env bash
# drev-replay with a trace that cannot be read, output that cannot be
# written and input that never ends: one line on standard error and the
# documented exit status, never a crash or a silent failure.
#   replay_streams_test.sh DREV_REPLAY TRACE_DIR
set -uo pipefail
replay=$1
traces=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Each case: a name, the exit status, a pattern for the one line of
# standard error, and the command (run by bash, $replay and $traces set).
cases=(
  "a directory|2|^drev-replay: cannot read '$traces': Is a directory\$|\"\$replay\" \"\$traces\""
  "standard input closed|2|^drev-replay: cannot read standard input: Bad file descriptor\$|\"\$replay\" - <&-"
  "standard input a directory|2|^drev-replay: cannot read standard input: Is a directory\$|\"\$replay\" - <\"\$traces\""
  "a name with a line end, shown escaped|2|^drev-replay: cannot read 'no\\\\nsuch': No such file or directory\$|\"\$replay\" \$'no\\nsuch'"
  "output to a full device|1|^drev-replay: cannot write the output: No space left on device\$|\"\$replay\" \"\$traces/sentence.trace\" >/dev/full"
  "standard output closed|1|^drev-replay: cannot write the output: Bad file descriptor\$|\"\$replay\" \"\$traces/sentence.trace\" >&-"
  "help to a full device|1|^drev-replay: cannot write the output: No space left on device\$|\"\$replay\" --help >/dev/full"
  "endless input|2|^-:67108865: the trace goes on past 128 MiB, the most drev-replay reads; split it into shorter traces\$|yes A | \"\$replay\" - >/dev/null"
  "a line that never ends|2|^/dev/zero:1: the line is longer than 4096 bytes, the most a trace line may have\$|\"\$replay\" /dev/zero"
)

for row in "${cases[@]}"; do
  IFS='|' read -r name status pattern command <<<"$row"
  got=0
  replay=$replay traces=$traces timeout 120 bash -c "$command" 2>"$work/err" || got=$?
  lines=$(wc -l <"$work/err")
  if [ "$got" != "$status" ] || [ "$lines" != 1 ] || ! grep -Eq -- "$pattern" "$work/err"; then
    echo "FAIL: $name: exit status $got (wanted $status), $lines lines on standard error:" >&2
    sed 's/^/    /' "$work/err" >&2
    failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ] && echo "PASS"
exit $((failures > 0))
