#!/usr/bin/env bash
# Runs every benchmark of the project against a built tree:
#   scripts/run-benchmarks.sh [BUILD_DIR]      (default build/default)
# The figures quoted in DEVELOPING.md come from this script.
set -euo pipefail
build=${1:-build/default}
cd "$(dirname "$0")/.."
[ -d "$build" ] || { echo "run-benchmarks: no build at $build; run 'make build' first" >&2; exit 1; }

cmake --build "$build" --target x11_keyboard_latency_bench fast_roll_bench drev-bench-engine drev-bench-braille drev-bench-port drev-bench-evdev xtest_typing_bench uinput_pacing_bench \
  wayland_typing_bench drev-keyboard drev-baseline-window drev-replay

section() { printf '\n== %s ==\n' "$1"; }
gbench=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)

section "chord engine: one poll tick through the simulated keyboard"
"$build/bench/engine/drev-bench-engine" "${gbench[@]}"

section "Braille mode: a contracted word through a liblouis table, beside an idle tick"
"$build/bench/braille/drev-bench-braille" "${gbench[@]}"

section "ppdev backend: one poll tick with the system calls doing nothing, and the settling wait"
"$build/bench/port/drev-bench-port" "${gbench[@]}"

section "input devices: pass-through per frame, and poll ticks with the keyboard source"
"$build/bench/evdev/drev-bench-evdev" "${gbench[@]}"

section "keyboard:evdev on Debian's real kernel (QEMU guest): pass-through latency from the kernel's timestamps"
if python3 -c 'import sys; sys.path.insert(0, "tests/vm"); import vm; vm.check_host()' 2>/dev/null; then
  cmake --build "$build" --target drev-vm-input
  python3 bench/vm/keyboard_evdev_latency.py "$build" --keys 200
else
  echo "skipped: no QEMU or kernel for the test machine (scripts/install-deps.sh)"
fi

section "uinput typer on real desktops (QEMU guest): time per character on GNOME with and without IBus, KDE Plasma, sway"
if python3 -c 'import sys; sys.path.insert(0, "tests/vm"); import vm; vm.check_host()' 2>/dev/null; then
  cmake --build "$build" --target drev-vm-input drev-type
  python3 bench/vm/desktop_typing_bench.py "$build" --runs 3
else
  echo "skipped: no QEMU or kernel for the test machine (scripts/install-deps.sh)"
fi

section "typing into an X client: drev-type against xdotool, and latency"
"$build/bench/typer/xtest_typing_bench" --runs 15

section "uinput typer: a 60-character key-string, paced and unpaced"
"$build/bench/typer/uinput_pacing_bench"

section "keyboard:x11: release of a chord's last key to the character at the client"
"$build/bench/source/x11_keyboard_latency_bench" --chords 300

section "fast rolls: the next chord's first press 5, 10, 20 ms after the release"
"$build/bench/source/fast_roll_bench"

section "typing into Wayland applications: drev-type against wtype, on a private sway"
"$build/bench/typer/wayland_typing_bench" --runs 15

section "drev-keyboard: start-up, memory, idle wake-ups and CPU, tick regularity"
bench/windows/startup_bench.sh "$build"

section "drev-replay: peak memory over a 100 MB trace"
bench/replay/replay_memory_bench.sh "$build"
