#!/usr/bin/env bash
# Start-up and idle cost of drev-keyboard on a private X server (no window
# manager):
#   bench/windows/startup_bench.sh BUILD_DIR [RUNS]
# Prints, for the median of RUNS starts (default 5):
#   - the time from process start to the first poll tick,
#   - the resident memory once started (VmRSS),
#   - the CPU used over 10 s of idle polling, in % of one core,
#   - the longest of 300 tick intervals.
# Goals: first tick within 150 ms, under 40 MB, under 0.3 %, no interval
# over 40 ms. The program reports its ticks on stderr when
# DREV_REPORT_TICKS=N is set.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD_DIR [RUNS]" >&2
  exit 2
fi
program=$(realpath "$1")/app/drev-keyboard
runs=${2:-5}
[ -x "$program" ] || { echo "$0: $program is missing; build it first" >&2; exit 1; }

if [ -z "${DREV_BENCH_ON_PRIVATE_DISPLAY:-}" ]; then
  DREV_BENCH_ON_PRIVATE_DISPLAY=1 exec "$(dirname "$0")/../../tools/with-private-display.sh" "$0" "$@"
fi

clock_ticks=$(getconf CLK_TCK)
work=$(mktemp -d)
trap 'kill "${pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT

# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
# Nanoseconds on a CPU, all threads: precise where clock ticks are coarse.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { print s }'; }

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for run in $(seq "$runs"); do
  log=$work/run$run.log
  start=$EPOCHREALTIME
  DREV_REPORT_TICKS=301 "$program" 2>"$log" &
  pid=$!
  for _ in $(seq 500); do grep -q "tick 1 at" "$log" && break; sleep 0.01; done
  grep -q "tick 1 at" "$log" || { echo "$0: no poll tick within 5 s; log:" >&2; cat "$log" >&2; exit 1; }
  first=$(awk -v start="$start" '/tick 1 at/ { printf "%.1f", ($5 - start) * 1000 }' "$log")

  sleep 1
  rss=$(awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")
  # The idle measurement starts once the tick reports (300 intervals, 9 s)
  # are over, so that it sees the program alone.
  for _ in $(seq 1500); do grep -q "tick 301 at" "$log" && break; sleep 0.01; done
  sleep 0.5
  ticks0=$(cpu_ticks "$pid") ns0=$(cpu_ns "$pid") t0=$EPOCHREALTIME
  sleep 10
  ticks1=$(cpu_ticks "$pid") ns1=$(cpu_ns "$pid") t1=$EPOCHREALTIME
  idle=$(awk -v a="$ticks0" -v b="$ticks1" -v hz="$clock_ticks" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.2f", (b - a) / hz / (t1 - t0) * 100 }')
  idle_precise=$(awk -v a="$ns0" -v b="$ns1" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.3f", (b - a) / 1e9 / (t1 - t0) * 100 }')
  longest=$(awk '/tick [0-9]+ at/ { if (seen) { d = ($5 - last) * 1000; if (d > m) m = d } last = $5; seen = 1 }
                 END { printf "%.1f", m }' "$log")
  intervals=$(grep -c "tick [0-9]* at" "$log")
  intervals=$((intervals - 1))
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=

  echo "run $run: first tick $first ms, resident $rss MB, idle CPU $idle % ($idle_precise % by schedstat)," \
       "longest of $intervals tick intervals $longest ms"
  echo "$first $rss $idle $idle_precise $longest" >>"$work/results"
done

column() { awk -v c="$1" '{ print $c }' "$work/results" | median; }
echo
echo "drev-keyboard, median of $runs starts on Xvfb:"
echo "  first poll tick after process start: $(column 1) ms   (goal: within 150 ms)"
echo "  resident memory after start-up:      $(column 2) MB   (goal: under 40 MB)"
echo "  CPU over 10 s of idle polling:       $(column 3) % of one core, $(column 4) % by schedstat   (goal: under 0.3 %)"
echo "  longest tick interval in 300 ticks:  $(column 5) ms   (goal: at most 40 ms)"
