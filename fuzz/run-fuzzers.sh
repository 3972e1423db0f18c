#!/usr/bin/env bash
# Fuzzes every target under libFuzzer for a set time, each starting from its
# committed corpus:
#   fuzz/run-fuzzers.sh [SECONDS_EACH] [TARGET...]   (default 60, all targets)
# First builds the clang preset "fuzz" (build/fuzz). New inputs collect in
# build/fuzz/corpus/TARGET; an input that breaks an invariant or trips a
# sanitizer is saved in build/fuzz/findings/TARGET. For each target it then
# prints the runs made, the edges libFuzzer covers, the findings, and for
# each file of the code under test that the target reaches, the share of its
# edges the corpus covers. Status 1 when anything was found.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(keystring trace engine)
command -v clang++ >/dev/null || { echo "$0: clang++ is missing; run scripts/install-deps.sh --fuzz" >&2; exit 1; }

cmake --preset fuzz >/dev/null && cmake --build --preset fuzz --target "${targets[@]/#/fuzz_}" || exit 1
build=build/fuzz
found=0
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
  # The edges of each file under test that the corpus covers.
  "$build/fuzz/fuzz_$target" -runs=0 -print_coverage=1 "$corpus" "fuzz/corpus/$target" 2>&1 |
    awk -v root="$PWD/" '
      /^(COVERED|UNCOVERED)_FUNC:/ {
        split($5, e, "/"); file = $NF; sub(/:[0-9]+$/, "", file)
        if (index(file, root) != 1 || index(file, root "fuzz/") == 1) next
        file = substr(file, length(root) + 1); hit[file] += e[1]; all[file] += e[2]
      }
      END { for (f in all) if (hit[f] > 0) printf "   %-40s %5d of %5d edges  %5.1f %%\n", f, hit[f], all[f], 100 * hit[f] / all[f] }' |
    sort
done
exit $found
