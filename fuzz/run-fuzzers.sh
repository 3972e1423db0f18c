#!/usr/bin/env bash
# Fuzzes every target under libFuzzer for a set time, each starting from its
# committed corpus:
#   fuzz/run-fuzzers.sh [SECONDS_EACH] [TARGET...]   (default 60, all targets)
# First builds the clang preset "fuzz" (build/fuzz). New inputs collect in
# build/fuzz/corpus/TARGET; an input that breaks an invariant or trips a
# sanitizer is saved in build/fuzz/findings/TARGET. For each target it then
# prints the runs made, the edges libFuzzer covers, the findings, and for
# each file of the code under test that the target reaches, the lines and
# branches the corpus covers (with llvm-cov). Status 1 when anything was
# found.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(keystring trace engine layout)
command -v clang++ >/dev/null || { echo "$0: clang++ is missing; run scripts/install-deps.sh --fuzz" >&2; exit 1; }

cmake --preset fuzz >/dev/null && cmake --build --preset fuzz --target "${targets[@]/#/fuzz_}" || exit 1
build=build/fuzz
found=0

# The lines (and branches) of each file under test that the corpus reaches,
# measured with clang's source-based coverage in build/fuzz-coverage.
llvm_cov=$(command -v llvm-cov || command -v llvm-cov-14)
llvm_profdata=$(command -v llvm-profdata || command -v llvm-profdata-14)
if [ -n "$llvm_cov" ] && [ -n "$llvm_profdata" ]; then
  cmake --preset fuzz-coverage >/dev/null && cmake --build --preset fuzz-coverage --target "${targets[@]/#/fuzz_}" >/dev/null ||
    exit 1
fi
covered_lines() {
  [ -n "$llvm_cov" ] && [ -n "$llvm_profdata" ] || { echo "   (llvm-cov is missing: no line coverage)"; return; }
  local program=build/fuzz-coverage/fuzz/fuzz_$1 profile=build/fuzz-coverage/$1
  LLVM_PROFILE_FILE=$profile.profraw "$program" "$build/corpus/$1" "fuzz/corpus/$1" 2>/dev/null
  "$llvm_profdata" merge -o "$profile.profdata" "$profile.profraw"
  "$llvm_cov" report "$program" -instr-profile="$profile.profdata" |
    awk '$1 ~ /\.(cpp|h)$/ && $1 !~ /^fuzz\// && $8 > $9 {
           printf "   %-40s lines %4d of %4d  %7s   branches %7s\n", $1, $8 - $9, $8, $10, $13 }'
}
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings"
  log=$build/fuzz-$target.log
  echo "== $target: fuzzing for $seconds s (log in $log)"
  # Leaks too are findings; the sanitizers' reports name the input.
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
    -artifact_prefix="$findings/" "$corpus" "fuzz/corpus/$target" >"$log" 2>&1
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  edges=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  saved=$(find "$findings" -type f | wc -l)
  inputs=$(find "$corpus" -type f | wc -l)
  echo "   ${runs:-?} runs, ${edges:-?} edges covered, $inputs inputs in the corpus, $saved findings"
  if [ "$saved" -gt 0 ]; then
    found=1
    grep -m 3 -E 'ERROR|invariant broken|Assertion' "$log" | sed 's/^/   /'
  fi
  covered_lines "$target"
done
exit $found
