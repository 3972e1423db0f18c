#!/usr/bin/env bash
# Output that cannot be written (a full disk, here /dev/full) is a failure:
# status 1 and one line saying so, never status 0 with the text lost.
#   full_output_test.sh PROGRAM 'ARGS' ['ARGS'...]   (each ARGS one run)
set -uo pipefail
program=$1
shift
failures=0
name=$(basename "$program")
for args in "$@"; do
  read -ra words <<<"$args"
  said=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" "${words[@]}" 2>&1 >/dev/full)
  status=$?
  if [ $status -ne 1 ] || [ "$said" != "$name: cannot write to standard output: No space left on device" ]; then
    echo "FAIL: $name $args >/dev/full: status $status, said: $said"
    failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ] && echo PASS
exit $((failures > 0))
