#!/usr/bin/env bash
# drev-keyboard's answers that come before any window: a port that cannot
# be had, a wrong option, --help and --version. None needs a display; the
# port is tried on the offscreen platform, which needs no desktop either.
set -uo pipefail
program=$1
failures=0
checks=0

# expect STATUS PATTERN ARGS...: the exit status and a line of the output.
expect() {
  local status=$1 pattern=$2
  shift 2
  checks=$((checks + 1))
  local output got
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM="${platform:-}" "$program" "$@" 2>&1)
  got=$?
  if [[ $got -ne $status ]] || ! grep -qE -- "$pattern" <<<"$output"; then
    echo "FAIL: drev-keyboard $* gave status $got (wanted $status) and said:"
    echo "$output" | sed 's/^/    /'
    echo "    (wanted a line matching: $pattern)"
    failures=$((failures + 1))
  fi
}

platform=offscreen expect 1 '^drev-keyboard: cannot open the parallel port /nonexistent/parport9: No such file or directory; load the ppdev module: sudo modprobe ppdev, or there is no parallel port; or use --port simulated$' \
  --port ppdev:/nonexistent/parport9
# Without any desktop, a named port still reports its own fault first.
expect 1 '^drev-keyboard: cannot open the parallel port /nonexistent/parport9: No such file' --port ppdev:/nonexistent/parport9
expect 1 '^drev-keyboard: needs a desktop session \(X11 or Wayland\)' --port simulated
expect 2 '^drev-keyboard: unknown port .lpt1.; valid values: auto, simulated, ppdev, ppdev:DEVICE, direct$' --port lpt1
expect 2 "^drev-keyboard: option '--typer' needs a value" --typer
expect 2 "^drev-keyboard: unknown option '--bogus'" --bogus
# What the user gave is shown escaped: every message stays one line.
expect 2 "^drev-keyboard: unknown option '--bogus\\\\nx'; try 'drev-keyboard --help'\$" $'--bogus\nx'
expect 2 "^drev-keyboard: unknown port '\\\\x1B\\[31m'; valid values" --port $'\x1b[31m'
expect 1 '^drev-keyboard: cannot open the parallel port /nonexistent/a\\nb: No such file' --port $'ppdev:/nonexistent/a\nb'
expect 0 '^drev-keyboard 5\.4\.0$' --version
expect 0 '^Usage: drev-keyboard' --help

echo "$((checks - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
