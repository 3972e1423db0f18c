#!/usr/bin/env bash
# Start-up and idle cost of drev-keyboard on a private X server (no window
# manager), next to an empty Qt window with the same 30 ms timer:
#   bench/windows/startup_bench.sh BUILD_DIR [RUNS]
# For the median of RUNS starts (default 5) it prints:
#   - the time from process start to the first poll tick,
#   - the resident memory once started (VmRSS),
#   - over 10 s of idle: the CPU used, in % of one core, and the wake-ups
#     per second (voluntary context switches of all threads),
#   - the longest of 300 tick intervals while a chord key is held on the
#     practice keyboard (the poll timer sleeps while the engine is idle).
# The practice keyboard is measured with its main window active (its caret
# blinks) and with the focus elsewhere, keyboard:x11 with the focus
# elsewhere. Goals: first tick within 150 ms, under 40 MB, idle at most 1
# wake-up per second and under 0.05 % of a core, no interval over 40 ms.
# The programs report their ticks on stderr when DREV_REPORT_TICKS=N is set.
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

# Voluntary context switches of all threads: each is one wake-up.
wakeups() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s }'; }
focus_root() { xdotool windowfocus --sync "$(xwininfo -root | awk '/Window id:/ { print $4 }')"; }
focus_main() { xdotool search --name "^The DREV Back Panel" windowfocus --sync >/dev/null 2>&1 || true; }

# One start of PROGRAM: appends "first rss idle idle_precise wakeups longest".
# FOCUS: "own" leaves the focus in the program's window, "elsewhere" moves
# it away before the idle measurement. HOLD: "yes" measures the ticks with
# a practice key held.
measure_once() {
  local name=$1 run=$2 results=$3 focus=$4 hold=$5; shift 5
  local log=$work/$name.$run.log
  local start=$EPOCHREALTIME
  DREV_REPORT_TICKS=1000000 "$@" 2>"$log" &
  pid=$!
  wait_for_line "$log" "tick 1 at" 500 || { echo "$0: $name: no poll tick within 5 s:" >&2; cat "$log" >&2; exit 1; }
  local first
  first=$(awk -v start="$start" '/tick 1 at/ { printf "%.1f", ($5 - start) * 1000 }' "$log")
  sleep 1
  local rss
  rss=$(awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")
  [ "$focus" = elsewhere ] && focus_root
  sleep 1
  local ticks0 ns0 w0 t0 ticks1 ns1 w1 t1
  ticks0=$(cpu_ticks "$pid") ns0=$(cpu_ns "$pid") w0=$(wakeups "$pid") t0=$EPOCHREALTIME
  sleep 10
  ticks1=$(cpu_ticks "$pid") ns1=$(cpu_ns "$pid") w1=$(wakeups "$pid") t1=$EPOCHREALTIME
  # Tick regularity: 300 ticks with F held on the practice keyboard (xdotool
  # presses keys of the XTEST device, which keyboard:x11 never takes).
  local before
  before=$(grep -c "tick [0-9]* at" "$log" || true)
  if [ "$hold" = yes ]; then
    focus_main
    xdotool keydown f
    wait_for_line "$log" "tick $((before + 301)) at" 1500 || { xdotool keyup f; echo "$0: $name: fewer than 300 ticks with a key held" >&2; exit 1; }
    xdotool keyup f
  fi
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=
  local idle idle_precise per_second longest
  idle=$(awk -v a="$ticks0" -v b="$ticks1" -v hz="$clock_ticks" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.2f", (b - a) / hz / (t1 - t0) * 100 }')
  idle_precise=$(awk -v a="$ns0" -v b="$ns1" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 / (t1 - t0) * 100 }')
  per_second=$(awk -v a="$w0" -v b="$w1" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.1f", (b - a) / (t1 - t0) }')
  longest=-
  [ "$hold" = yes ] && longest=$(awk -v from="$before" '/tick [0-9]+ at/ { n++; if (n <= from + 1) { last = $5; next }
                 d = ($5 - last) * 1000; if (d > m) m = d; last = $5 } END { printf "%.1f", m }' "$log")
  echo "$name run $run: first tick $first ms, resident $rss MB, idle CPU $idle % ($idle_precise % by schedstat)," \
       "$per_second wake-ups/s; longest of 300 tick intervals with a key held $longest ms"
  echo "$first $rss $idle $idle_precise $per_second $longest" >>"$results"
}

# RUNS starts of PROGRAM, then the medians.
measure() {
  local name=$1 focus=$2 hold=$3; shift 3
  local results=$work/$name.results
  for run in $(seq "$runs"); do measure_once "$name" "$run" "$results" "$focus" "$hold" "$@"; done
  column() { awk -v c="$1" '{ print $c }' "$results" | median; }
  echo
  echo "$name, median of $runs starts on Xvfb:"
  echo "  first poll tick after process start: $(column 1) ms   (goal: within 150 ms)"
  echo "  resident memory after start-up:      $(column 2) MB   (goal: under 40 MB)"
  echo "  CPU over 10 s idle:                  $(column 3) % of one core; $(column 4) % by schedstat   (goal: under 0.05 %)"
  echo "  wake-ups per second over 10 s idle:  $(column 5)   (goal: at most 1)"
  [ "$hold" = yes ] && echo "  longest of 300 tick intervals, key held: $(column 6) ms   (goal: at most 40 ms)"
  echo
}

measure "practice keyboard, its window active" own yes "$program" --port simulated
measure "practice keyboard, focus elsewhere" elsewhere no "$program" --port simulated
if "$program" --help | grep -q "keyboard:x11"; then
  measure "keyboard:x11, focus elsewhere" elsewhere no "$program" --port keyboard:x11
fi
if [ -x "$baseline" ]; then
  measure "empty Qt window with a 30 ms timer" own yes "$baseline"
fi
