# What the shell tests that start programs share; sourced, not run.
# A scratch folder ($work) removed at the end, with every process whose
# pid is added to $pids stopped first; fail says what went wrong and counts
# it, and finish ends the test with PASS or the failure status.
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
finish() {
  [ $failures -eq 0 ] && echo PASS
  exit $((failures > 0))
}
