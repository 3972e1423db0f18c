# shellcheck shell=bash
# Runs benchmarks one after another for scripts/run-benchmarks.sh (sourced):
#   bench_begin BUILD_DIR
#   bench TITLE [TARGET...] -- COMMAND...
#   bench_end
# Each benchmark's targets are built first, then its command runs. One that
# cannot run (exit status 77, or a target this build cannot make) says why
# in one line, taken from the last line it wrote on standard error; one that
# fails says so in one line too; either way the next one runs. bench_end
# prints a summary and returns 1 when a benchmark failed, 0 otherwise.

bench_begin() {
  bench_build=$1
  bench_work=$(mktemp -d)
  trap 'rm -rf "$bench_work"' EXIT
  bench_ran=0
  bench_skipped=()
  bench_failed=()
}

# The last line a step wrote on standard error, as the reason it gives.
bench_reason() { grep -v '^[[:space:]]*$' "$bench_work/errors" | tail -n1; }

bench() {
  local title=$1 targets=() status=0
  shift
  while [ "$1" != -- ]; do targets+=("$1"); shift; done
  shift
  printf '\n== %s ==\n' "$title"
  if [ ${#targets[@]} -gt 0 ] &&
     ! cmake --build "$bench_build" --target "${targets[@]}" >"$bench_work/errors" 2>&1; then
    bench_skipped+=("$title")
    echo "skipped: ${targets[*]} could not be built here ($(bench_reason)); configure with" \
         "-DDREV_BUILD_TESTS=ON -DDREV_BUILD_BENCH=ON (make bench does)"
    return 0
  fi
  # Its standard error shown as it comes and kept for the reason (its
  # status is taken here, also in a caller that stops at the first error).
  { "$@" 2>&1 1>&3 3>&- | tee "$bench_work/errors" >&2 3>&-; status=${PIPESTATUS[0]}; } 3>&1 || true
  if [ "$status" -eq 0 ]; then
    bench_ran=$((bench_ran + 1))
  elif [ "$status" -eq 77 ]; then
    bench_skipped+=("$title")
    echo "skipped: $(bench_reason)"
  else
    bench_failed+=("$title")
    echo "FAILED (exit status $status): $(bench_reason)"
  fi
  return 0
}

bench_end() {
  local title
  printf '\n== summary ==\n%d ran, %d could not run here, %d failed\n' \
    "$bench_ran" ${#bench_skipped[@]} ${#bench_failed[@]}
  for title in "${bench_skipped[@]}"; do echo "could not run: $title"; done
  for title in "${bench_failed[@]}"; do echo "FAILED: $title"; done
  [ ${#bench_failed[@]} -eq 0 ]
}
