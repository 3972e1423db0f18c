#!/usr/bin/env bash
# drev-keyboard's answers that come before any window: a port that cannot
# be had, a wrong option, --help and --version. None needs a display; the
# port is tried on the offscreen platform, which needs no desktop either.
set -uo pipefail
program=$1
ioperm_probe=$2  # what the kernel answers to ioperm, asked without touching a port
failures=0
checks=0

# expect STATUS PATTERN ARGS...: the exit status and a line of the output;
# a refusal says that one line and nothing else.
expect() {
  local status=$1 pattern=$2
  shift 2
  checks=$((checks + 1))
  local output got
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM="${platform:-}" "$program" "$@" 2>&1)
  got=$?
  local lines
  lines=$(wc -l <<<"$output")
  if [[ $got -ne $status ]] || ! grep -qE -- "$pattern" <<<"$output" || { [[ $status -ne 0 ]] && [[ $lines -ne 1 ]]; }; then
    echo "FAIL: drev-keyboard $* gave status $got (wanted $status) and said:"
    echo "$output" | sed 's/^/    /'
    echo "    (wanted a line matching: $pattern; a refusal says nothing more)"
    failures=$((failures + 1))
  fi
}

platform=offscreen expect 1 '^drev-keyboard: cannot open the parallel port /nonexistent/parport9: No such file or directory; load the ppdev module: sudo modprobe ppdev, or there is no parallel port; or use --port simulated$' \
  --port ppdev:/nonexistent/parport9
# Without any desktop, a named port still reports its own fault first.
expect 1 '^drev-keyboard: cannot open the parallel port /nonexistent/parport9: No such file' --port ppdev:/nonexistent/parport9
expect 1 '^drev-keyboard: needs a desktop session \(X11 or Wayland\)' --port simulated
expect 2 '^drev-keyboard: unknown port .lpt1.; valid values: auto, simulated, ppdev, ppdev:DEVICE, direct, direct:0xADDR \(ADDR hexadecimal, a multiple of 4, from 0x100 to 0xFFFC\), keyboard, keyboard:x11, keyboard:evdev, evdev:DEVICE$' --port lpt1
expect 2 '^drev-keyboard: invalid settling time .1e3.; valid values: whole microseconds from 0 to 100$' --settle-us 1e3
# An input device's fault is said in one line, before any window, with or
# without a desktop (on the console its windows would simply not be shown).
expect 1 "^drev-keyboard: cannot open /nonexistent/event9: No such file or directory; plug the device in, and check its name with 'ls -l /dev/input/by-id/'\$" --port evdev:/nonexistent/event9
platform=offscreen expect 1 '^drev-keyboard: cannot use /dev/null: Inappropriate ioctl for device; it is no input event device' --port evdev:/dev/null --keys BTN_0,BTN_1,BTN_2,BTN_3,BTN_4,BTN_5
expect 2 "^drev-keyboard: bad key list 'BTN_0': only 1 of the six keys A to F" --port evdev:/dev/null --keys BTN_0
expect 2 "^drev-keyboard: option '--typer' needs a value" --typer

# --port direct only where the kernel refuses the I/O ports, so that no test
# ever drives a real port. Asking for the permission touches no port.
ioperm_answer=$("$ioperm_probe")
case $ioperm_answer in
  ENOSYS)
    expect 1 '^drev-keyboard: cannot reach the I/O ports 0x378-0x37A: Function not implemented; the kernel offers programs no I/O-port access \(it was built without ioperm\); use --port ppdev; or use --port simulated$' \
      --port direct ;;
  EPERM)
    expect 1 '^drev-keyboard: cannot reach the I/O ports 0x378-0x37A: Operation not permitted; .*(CAP_SYS_RAWIO|locked down).*; or use --port simulated$' \
      --port direct ;;
  *) echo "skipped: --port direct, which this kernel would grant (ioperm: ${ioperm_answer:-not asked})" ;;
esac
expect 2 "^drev-keyboard: Braille table 'no-such-table.ctb': Cannot resolve table 'no-such-table.ctb'.*; --braille-table list lists the tables\$" \
  --braille-table no-such-table.ctb
expect 2 "^drev-keyboard: Braille table '/etc/passwd': give a table's file name" --braille-table /etc/passwd
expect 0 '^en-ueb-g2\.ctb +English +contracted +Unified English contracted braille$' --braille-table list
expect 0 '^de-g2\.ctb +German +contracted +German contracted braille; not for six keys: it is made for writing Braille only, not for reading it back \(direction: forward\)$' --braille-table list=all
expect 2 "^drev-keyboard: Braille table 'de-g2.ctb' cannot serve for typing on six keys: it is made for writing Braille only, not for reading it back \\(direction: forward\\); --braille-table list lists those that can\$" \
  --braille-table de-g2.ctb
expect 2 "^drev-keyboard: unknown option '--bogus'" --bogus
# A layout file's fault: FILE:LINE and what is wrong, before any window.
layouts=$(mktemp -d)
trap 'rm -rf "$layouts"' EXIT
printf '# mine\nBE letters x\n' >"$layouts/mode.layout"
expect 2 "^drev-keyboard: $layouts/mode.layout:2: BE is the Shift chord: the mode chords cannot be changed" \
  --layout "$layouts/mode.layout"
expect 2 "^drev-keyboard: $layouts/none.layout: cannot be read: No such file or directory\$" --layout "$layouts/none.layout"
expect 2 "^drev-keyboard: no layout 'klingon' in .*; --layout list lists them" --layout klingon
printf 'name Mine\nAC letters x\n' >"$layouts/mine.layout"
XDG_DATA_HOME=$layouts/data DREV_SHIPPED_LAYOUTS=$layouts expect 0 "^mine	Mine \($layouts/mine.layout\)\$" --layout list
# What the user gave is shown escaped: every message stays one line.
expect 2 "^drev-keyboard: unknown option '--bogus\\\\nx'; try 'drev-keyboard --help'\$" $'--bogus\nx'
expect 2 "^drev-keyboard: unknown port '\\\\x1B\\[31m'; valid values" --port $'\x1b[31m'
expect 1 '^drev-keyboard: cannot open the parallel port /nonexistent/a\\nb: No such file' --port $'ppdev:/nonexistent/a\nb'
expect 0 '^drev-keyboard 5\.4\.0$' --version
expect 0 '^Usage: drev-keyboard' --help

echo "$((checks - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
