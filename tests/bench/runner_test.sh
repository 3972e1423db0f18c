#!/usr/bin/env bash
# make bench's runner (bench/runner.sh): a benchmark that cannot run, one
# that fails and one whose program cannot be built each say why in one
# line, the next one runs all the same, and the summary and exit status
# tell them apart.
#   runner_test.sh SOURCE_DIR
set -uo pipefail
runner=$1/bench/runner.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Runs the benchmarks given as "TITLE|COMMAND" (TITLE alone: a target that
# this build, an empty folder, cannot make); prints what the runner said.
run_benchmarks() {
  bash -c '
    set -euo pipefail  # stricter than run-benchmarks.sh: a benchmark that stops the run shows
    . "$0"
    bench_begin "$1/no-build"
    shift
    for b in "$@"; do
      title=${b%%|*} command=${b#*|}
      if [ "$b" = "$title" ]; then bench "$title" drev-some-bench -- true
      else bench "$title" -- sh -c "$command"; fi
    done
    bench_end' "$runner" "$work" "$@" 2>/dev/null
}

output=$(run_benchmarks \
  "fails|echo figures so far; echo first line >&2; echo the server went away >&2; exit 3" \
  "cannot run|echo no display here, not a fault >&2; echo  >&2; exit 77" \
  "not built" \
  "runs|echo 12 ns per tick")
status=$?

expect_line() {
  grep -qxF -- "$1" <<<"$output" || fail "the runner did not say: $1"$'\n'"it said:"$'\n'"$output"
}
expect_line "FAILED (exit status 3): the server went away"
expect_line "skipped: no display here, not a fault"
grep -qx "skipped: drev-some-bench could not be built here (.*); configure with -DDREV_BUILD_TESTS=ON -DDREV_BUILD_BENCH=ON (make bench does)" <<<"$output" ||
  fail "the benchmark whose target cannot be built was not skipped in one line: $output"
expect_line "12 ns per tick"
expect_line "1 ran, 2 could not run here, 1 failed"
expect_line "FAILED: fails"
expect_line "could not run: not built"
((status == 1)) || fail "a benchmark failed, yet the runner's status was $status"

output=$(run_benchmarks "cannot run|echo no sway >&2; exit 77" "runs|echo fine")
status=$?
expect_line "1 ran, 1 could not run here, 0 failed"
((status == 0)) || fail "no benchmark failed, yet the runner's status was $status"

((failures == 0)) && echo "the runner goes on after each benchmark that cannot run or fails, and says why"
exit $((failures > 0))
