#!/usr/bin/env bash
# Peak memory of drev-replay over a 100 MB trace:
#   bench/replay/replay_memory_bench.sh BUILD_DIR [MEGABYTES]
# Two traces of MEGABYTES (default 100) million bytes each are made up:
#   typing   chords of one to six keys held 1 to 4 ticks, each followed by
#            1 to 3 ticks without keys ("ADE*3", "-*2"), as typing gives
#   alternating  "A" and "-" on lines of their own, the most lines a trace
#            of that size can have
# For each it prints the peak resident memory (maximum RSS) of
# `drev-replay TRACE > /dev/null`, the time taken, and the ratio of memory
# to trace size. Goal: 100 MB of trace within 200 MB.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD_DIR [MEGABYTES]" >&2
  exit 2
fi
program=$1/tools/drev-replay/drev-replay
megabytes=${2:-100}
[ -x "$program" ] || { echo "$0: $program is missing; build it first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "$0: /usr/bin/time is missing; run scripts/install-deps.sh" >&2; exit 77; }
bytes=$((megabytes * 1000000))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A trace of typing: the same pseudo-random chords every run.
awk -v bytes="$bytes" 'BEGIN {
  srand(1); keys = "ABCDEF"; written = 0
  while (written < bytes) {
    chord = ""
    for (k = 1; k <= 6; k++) if (rand() < 0.35) chord = chord substr(keys, k, 1)
    if (chord == "") chord = substr(keys, int(rand() * 6) + 1, 1)
    held = int(rand() * 4) + 1; rest = int(rand() * 3) + 1
    line = (held > 1 ? chord "*" held : chord) "\n" (rest > 1 ? "-*" rest : "-") "\n"
    if (written + length(line) > bytes) break
    printf "%s", line; written += length(line)
  }
}' >"$work/typing.trace"
{ yes 'A
-' || true; } | head -c "$bytes" >"$work/alternating.trace"

printf '%-12s %10s %12s %8s %7s\n' trace "size (MB)" "peak RSS (MB)" "time (s)" ratio
for trace in typing alternating; do
  file=$work/$trace.trace
  size=$(stat -c %s "$file")
  status=0
  /usr/bin/time -f '%M %e' -o "$work/time" "$program" "$file" >/dev/null 2>"$work/err" || status=$?
  read -r kilobytes seconds <"$work/time"
  awk -v t="$trace" -v s="$size" -v k="$kilobytes" -v e="$seconds" -v st="$status" 'BEGIN {
    printf "%-12s %10.1f %12.1f %8.2f %7.2f%s\n", t, s / 1e6, k * 1024 / 1e6, e, k * 1024 / s,
           st == 0 ? "" : "  (exit status " st ")"
  }'
  [ "$status" -eq 0 ] || sed 's/^/    /' "$work/err" | head -3
done
