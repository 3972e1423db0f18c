#!/usr/bin/env bash
# Runs every benchmark of the project against a built tree:
#   scripts/run-benchmarks.sh [BUILD_DIR]      (default build/default)
# The figures quoted in DEVELOPING.md come from this script. Each benchmark
# builds what it needs and runs; one that cannot run (exit status 77, or a
# program this build lacks) says why in one line, one that fails says so
# in one line, and the next one runs either way. At the end a summary; the
# exit status is 1 when a benchmark failed, 0 otherwise.
set -uo pipefail
build=${1:-build/default}
cd "$(dirname "$0")/.."
[ -d "$build" ] || { echo "run-benchmarks: no build at $build; run 'make build' first" >&2; exit 1; }
build=$(realpath "$build")

SKIP=77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ran=0
skipped=()
failed=()

# The last line a step wrote on standard error, as the reason it gives.
reason() { grep -v '^[[:space:]]*$' "$work/errors" | tail -n1; }

# bench TITLE TARGET... -- COMMAND...
bench() {
  local title=$1 targets=() status=0
  shift
  while [ "$1" != -- ]; do targets+=("$1"); shift; done
  shift
  printf '\n== %s ==\n' "$title"
  if [ ${#targets[@]} -gt 0 ] && ! cmake --build "$build" --target "${targets[@]}" >"$work/errors" 2>&1; then
    skipped+=("$title")
    echo "skipped: ${targets[*]} could not be built here ($(reason)); configure with" \
         "-DDREV_BUILD_TESTS=ON -DDREV_BUILD_BENCH=ON (make bench does)"
    return
  fi
  # Its standard error shown as it comes and kept for the reason.
  { "$@" 2>&1 1>&3 3>&- | tee "$work/errors" >&2 3>&-; status=${PIPESTATUS[0]}; } 3>&1
  if [ "$status" -eq 0 ]; then
    ran=$((ran + 1))
  elif [ "$status" -eq $SKIP ]; then
    skipped+=("$title")
    echo "skipped: $(reason)"
  else
    failed+=("$title")
    echo "FAILED (exit status $status): $(reason)"
  fi
}

gbench=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)

bench "chord engine: one poll tick through the simulated keyboard" \
  drev-bench-engine -- "$build/bench/engine/drev-bench-engine" "${gbench[@]}"

bench "Braille mode: a contracted word through a liblouis table, beside an idle tick" \
  drev-bench-braille -- "$build/bench/braille/drev-bench-braille" "${gbench[@]}"

bench "ppdev backend: one poll tick with the system calls doing nothing, and the settling wait" \
  drev-bench-port -- "$build/bench/port/drev-bench-port" "${gbench[@]}"

bench "input devices: pass-through per frame, and poll ticks with the keyboard source" \
  drev-bench-evdev -- "$build/bench/evdev/drev-bench-evdev" "${gbench[@]}"

bench "keyboard:evdev on Debian's real kernel (QEMU guest): pass-through latency from the kernel's timestamps" \
  drev-keyboard drev-vm-input -- python3 bench/vm/keyboard_evdev_latency.py "$build" --keys 200

bench "typing into an X client: drev-type against xdotool, and latency" \
  xtest_typing_bench -- "$build/bench/typer/xtest_typing_bench" --runs 15

bench "uinput typer: a 60-character key-string, paced and unpaced" \
  uinput_pacing_bench -- "$build/bench/typer/uinput_pacing_bench"

bench "keyboard:x11: release of a chord's last key to the character at the client" \
  x11_keyboard_latency_bench -- "$build/bench/source/x11_keyboard_latency_bench" --chords 300

bench "fast rolls: the next chord's first press 5, 10, 20 ms after the release" \
  fast_roll_bench -- "$build/bench/source/fast_roll_bench"

bench "typing into Wayland applications: drev-type against wtype, on a private sway" \
  wayland_typing_bench -- "$build/bench/typer/wayland_typing_bench" --runs 15

bench "drev-keyboard: start-up, memory, idle wake-ups and CPU, tick regularity" \
  drev-keyboard drev-baseline-window -- bench/windows/startup_bench.sh "$build"

bench "drev-replay: peak memory over a 100 MB trace" \
  drev-replay -- bench/replay/replay_memory_bench.sh "$build"

printf '\n== summary ==\n%d ran, %d could not run here, %d failed\n' "$ran" ${#skipped[@]} ${#failed[@]}
for title in "${skipped[@]}"; do echo "could not run: $title"; done
for title in "${failed[@]}"; do echo "FAILED: $title"; done
[ ${#failed[@]} -eq 0 ]
