#!/usr/bin/env bash
# Start-up and idle cost of drev-keyboard on a private X server (no window
# manager), next to an empty Qt window with the same 30 ms timer:
#   bench/windows/startup_bench.sh BUILD_DIR [RUNS]
# For the median of RUNS starts (default 5) it prints:
#   - the time from process start to the first poll tick,
#   - the resident memory once started (VmRSS),
#   - the CPU used over 10 s of idle polling, in % of one core,
#   - the longest of 300 tick intervals.
# Goals: first tick within 150 ms, under 40 MB, under 0.3 %, no interval
# over 40 ms. The programs report their ticks on stderr when
# DREV_REPORT_TICKS=N is set.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD_DIR [RUNS]" >&2
  exit 2
fi
build=$(realpath "$1")
runs=${2:-5}
program=$build/app/drev-keyboard
baseline=$build/bench/windows/drev-baseline-window
[ -x "$program" ] || { echo "$0: $program is missing; build it first" >&2; exit 1; }

if [ -z "${DREV_BENCH_ON_PRIVATE_DISPLAY:-}" ]; then
  DREV_BENCH_ON_PRIVATE_DISPLAY=1 exec "$(dirname "$0")/../../tools/with-private-display.sh" "$0" "$@"
fi

clock_ticks=$(getconf CLK_TCK)
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
# Nanoseconds on a CPU, all threads: precise where clock ticks are coarse.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { print s }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
wait_for_line() {  # LOG PATTERN TRIES
  for _ in $(seq "$3"); do grep -q "$2" "$1" && return 0; sleep 0.01; done
  return 1
}

# One start of PROGRAM: appends "first rss idle idle_precise longest".
measure_once() {
  local name=$1 run=$2 results=$3; shift 3
  local log=$work/$name.$run.log
  local start=$EPOCHREALTIME
  DREV_REPORT_TICKS=301 "$@" 2>"$log" &
  pid=$!
  wait_for_line "$log" "tick 1 at" 500 || { echo "$0: $name: no poll tick within 5 s:" >&2; cat "$log" >&2; exit 1; }
  local first
  first=$(awk -v start="$start" '/tick 1 at/ { printf "%.1f", ($5 - start) * 1000 }' "$log")
  sleep 1
  local rss
  rss=$(awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")
  # The idle measurement begins once the 300 tick reports are over.
  wait_for_line "$log" "tick 301 at" 1500 || { echo "$0: $name: fewer than 301 ticks" >&2; exit 1; }
  sleep 0.5
  local ticks0 ns0 t0 ticks1 ns1 t1
  ticks0=$(cpu_ticks "$pid") ns0=$(cpu_ns "$pid") t0=$EPOCHREALTIME
  sleep 10
  ticks1=$(cpu_ticks "$pid") ns1=$(cpu_ns "$pid") t1=$EPOCHREALTIME
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=
  local idle idle_precise longest
  idle=$(awk -v a="$ticks0" -v b="$ticks1" -v hz="$clock_ticks" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.2f", (b - a) / hz / (t1 - t0) * 100 }')
  idle_precise=$(awk -v a="$ns0" -v b="$ns1" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 / (t1 - t0) * 100 }')
  longest=$(awk '/tick [0-9]+ at/ { if (seen) { d = ($5 - last) * 1000; if (d > m) m = d } last = $5; seen = 1 }
                 END { printf "%.1f", m }' "$log")
  echo "$name run $run: first tick $first ms, resident $rss MB, idle CPU $idle % ($idle_precise % by schedstat)," \
       "longest of 300 tick intervals $longest ms"
  echo "$first $rss $idle $idle_precise $longest" >>"$results"
}

# RUNS starts of PROGRAM, then the medians.
measure() {
  local name=$1; shift
  local results=$work/$name.results
  for run in $(seq "$runs"); do measure_once "$name" "$run" "$results" "$@"; done
  column() { awk -v c="$1" '{ print $c }' "$results" | median; }
  echo
  echo "$name, median of $runs starts on Xvfb:"
  echo "  first poll tick after process start: $(column 1) ms   (goal: within 150 ms)"
  echo "  resident memory after start-up:      $(column 2) MB   (goal: under 40 MB)"
  echo "  CPU over 10 s of idle polling:       $(column 3) % of one core; $(column 4) % by schedstat   (goal: under 0.3 %)"
  echo "  longest tick interval in 300 ticks:  $(column 5) ms   (goal: at most 40 ms)"
  echo
}

measure drev-keyboard "$program" --port simulated
if [ -x "$baseline" ]; then
  measure baseline "$baseline"
fi
