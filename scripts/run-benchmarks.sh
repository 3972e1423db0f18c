#!/usr/bin/env bash
# Runs every benchmark of the project against a built tree:
#   scripts/run-benchmarks.sh [BUILD_DIR]      (default build/default)
# The figures quoted in DEVELOPING.md come from this script. Each benchmark
# builds what it needs and runs; one that cannot run or fails says why in
# one line and the next one runs (bench/runner.sh). The exit status is 1
# when a benchmark failed, 0 otherwise.
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
# A build folder given relative to where the script is called from; the
# default is the source tree's.
build=${1:-$source_dir/build/default}
[ -d "$build" ] || { echo "run-benchmarks: no build at $build; run 'make build' first" >&2; exit 1; }
build=$(realpath "$build")
cd "$source_dir" || exit 1

# shellcheck source=bench/runner.sh
. bench/runner.sh
bench_begin "$build"

gbench=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)

bench "chord engine: one poll tick through the simulated keyboard" \
  drev-bench-engine -- "$build/bench/engine/drev-bench-engine" "${gbench[@]}"

bench "layouts: a layout of all 290 cells read and filled in, and every chart drawn at run time" \
  drev-bench-layout -- "$build/bench/layout/drev-bench-layout" "${gbench[@]}"

bench "Braille mode: a contracted word through a liblouis table, beside an idle tick" \
  drev-bench-braille -- "$build/bench/braille/drev-bench-braille" "${gbench[@]}"

bench "ppdev backend: one poll tick with the system calls doing nothing, and the settling wait" \
  drev-bench-port -- "$build/bench/port/drev-bench-port" "${gbench[@]}"

bench "input devices: pass-through per frame, and poll ticks with the keyboard source" \
  drev-bench-evdev -- "$build/bench/evdev/drev-bench-evdev" "${gbench[@]}"

bench "keyboard:evdev on Debian's real kernel (QEMU guest): pass-through latency from the kernel's timestamps" \
  drev-keyboard drev-vm-input -- python3 bench/vm/keyboard_evdev_latency.py "$build" --keys 200

bench "uinput typer on real desktops (QEMU guest): time per character on GNOME with and without IBus, KDE Plasma, sway" \
  drev-vm-input drev-type -- python3 bench/vm/desktop_typing_bench.py "$build" --runs 3

bench "typing into an X client: drev-type against xdotool, and latency" \
  xtest_typing_bench -- "$build/bench/typer/xtest_typing_bench" --runs 15

bench "uinput typer: a 60-character key-string, paced and unpaced" \
  uinput_pacing_bench -- "$build/bench/typer/uinput_pacing_bench"

bench "keyboard:x11: release of a chord's last key to the character at the client" \
  x11_keyboard_latency_bench -- "$build/bench/source/x11_keyboard_latency_bench" --chords 300

bench "fast rolls: the next chord's first press 5, 10, 20 ms after the release" \
  fast_roll_bench -- "$build/bench/source/fast_roll_bench"

bench "wayland typer: one look at how full the compositor's sockets toward its clients are" \
  client_buffers_bench -- "$build/bench/typer/client_buffers_bench" "${gbench[@]}"

bench "typing into Wayland applications: drev-type against wtype, on a private sway" \
  wayland_typing_bench -- "$build/bench/typer/wayland_typing_bench" --runs 15

bench "drev-keyboard: start-up, memory, idle wake-ups and CPU, tick regularity" \
  drev-keyboard drev-baseline-window -- bench/windows/startup_bench.sh "$build"

bench "drev-replay: peak memory over a 100 MB trace" \
  drev-replay -- bench/replay/replay_memory_bench.sh "$build"

bench_end
