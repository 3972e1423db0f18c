#!/usr/bin/env bash
# drev-keyboard --learn against hostile settings and progress files: tables
# that are gone, loop or are FIFOs, names past any file name, values in
# QSettings' encoding, files that are FIFOs or /dev/zero, numbers past any
# practice. Each start reaches its first poll tick within the time limit,
# says what it must in one line (or nothing), and ends on SIGTERM; the
# settings window opens whatever the file holds. Run under
# tools/with-private-display.sh:   hostile_files_test.sh PROGRAM
set -uo pipefail
program=$1
source "$(dirname "$0")/../support/script_rig.sh"

wait_until() {
  for _ in $(seq 500); do "$@" && return 0; sleep 0.02; done
  return 1
}

# Tables that include themselves or each other, and a FIFO, beside
# liblouis's own.
mkdir "$work/tables"
printf 'include self.ctb\n' >"$work/tables/self.ctb"
printf 'include b.cti\n' >"$work/tables/a.ctb"
printf 'include a.ctb\n' >"$work/tables/b.cti"
mkfifo "$work/tables/pipe.ctb"
export LOUIS_TABLEPATH=$work/tables,/usr/share/liblouis/tables
long=$(printf 'a%.0s' $(seq 4096)).ctb

# Each case: a name, the settings file, the progress file (printf text, or
# FIFO or ZERO for a FIFO or /dev/zero in its place, BIG for half a million
# sessions of the first lesson), and what the one line
# says, a glob (empty: nothing beyond the port line).
conf="CONF:"  # stands for the settings file's path in what is said
cases=(
  "a table that is gone|braille-table=nosuch.ctb\n||${conf} braille-table=nosuch.ctb: Braille table 'nosuch.ctb': Cannot resolve table 'nosuch.ctb'*; the default is used"
  "a table name of 4100 characters|braille-table=$long\n||: longer than any file name (4100 characters)"
  "a table that includes itself|braille-table=self.ctb\n||${conf} braille-table=self.ctb: Braille table 'self.ctb': self.ctb includes self.ctb, a loop"
  "two tables that include each other|braille-table=a.ctb\n||a.ctb includes b.cti, which includes a.ctb, a loop"
  "a table that is a FIFO|braille-table=pipe.ctb\n||pipe.ctb is not a regular file"
  "a value in QSettings' encoding|port=@Variant(\\\\0\\\\0\\\\0\\\\x41\\\\0\\\\0\\\\0\\\\0\\\\0)\n||: unknown port '@Variant("
  "comments and CRLF line ends|# by hand\r\n; also a comment\r\ntoggle-key=pause\r\n||"
  "the settings file is a FIFO|FIFO||drev-keyboard: cannot read the settings file"
  "the settings file is /dev/zero|ZERO||drev-keyboard: cannot read the settings file"
  "a million sessions||session\t1000000\tThe six single keys\t2\t1\t5\n|"
  "counts of INT_MAX||session\t1\tThe six single keys\t2147483647\t2147483647\t0.1\ntarget\tThe six single keys\ta\t2147483647\t2147483647\t0.1\n|"
  "a last line without its end||session\t1\tThe six single keys\t2\t1\t5|"
  "a progress file of 16 MiB and more||BIG|"
  "the progress file is a FIFO||FIFO|progress.tsv is not a regular file; this session's scores are not kept"
  "the progress file is /dev/zero||ZERO|progress.tsv is not a regular file; this session's scores are not kept"
)

# Writes a case's file: its text, a FIFO or /dev/zero.
place() {
  local what=$1 path=$2
  mkdir -p "$(dirname "$path")"
  case $what in
    "") ;;
    FIFO) mkfifo "$path" ;;
    ZERO) ln -s /dev/zero "$path" ;;
    BIG) seq 500000 | awk '{ printf "session\t%d\tThe six single keys\t10\t9\t20.0\n", $1 }' >"$path" ;;
    *) printf "$what" >"$path" ;;
  esac
}

n=0
for row in "${cases[@]}"; do
  IFS='|' read -r name settings progress wanted <<<"$row"
  n=$((n + 1))
  home=$work/case$n
  conf_file=$home/config/drev-keyboard/drev-keyboard.conf
  place "$settings" "$conf_file"
  place "$progress" "$home/data/drev-keyboard/progress.tsv"
  wanted=${wanted//CONF:/$conf_file:}
  XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data DREV_REPORT_TICKS=1 \
    timeout 30 "$program" --port simulated --learn >"$home/out" 2>"$home/err" &
  pid=$!
  pids+=($pid)
  if ! wait_until grep -q 'tick 1 at' "$home/err"; then
    fail "$name: no first tick within 10 s: $(cat "$home/err")"
    kill -KILL $pid 2>/dev/null
    continue
  fi
  # The trainer's window drawn, then a SIGTERM handled by the event loop:
  # a loop busy with the file would never take it.
  wait_until xdotool search --onlyvisible --pid $pid --name '^DREV Learn the chords$' >/dev/null ||
    fail "$name: the trainer's window did not appear"
  kill -TERM $pid
  ended=no
  for _ in $(seq 500); do kill -0 $pid 2>/dev/null || { ended=yes; break; }; sleep 0.02; done
  if [ $ended = no ]; then
    fail "$name: SIGTERM did not end the program within 10 s"
    kill -KILL $pid 2>/dev/null
  fi
  wait $pid 2>/dev/null
  said=$(grep -v -e '^drev-keyboard: port: ' -e 'tick 1 at' -e '^drev-keyboard: notice: no tray' "$home/err")
  if [ -z "$wanted" ]; then
    [ -z "$said" ] || fail "$name: said more than the port line: $said"
  else
    lines=$(printf '%s\n' "$said" | grep -c .)
    if [ "$lines" -ne 1 ] || [[ $said != *$wanted* ]]; then
      fail "$name: not the one line wanted ($wanted): $said"
    fi
  fi
done

# The table list with a FIFO among the tables: listed at once, the FIFO
# left out.
status=0
timeout 20 "$program" --braille-table list >"$work/list" 2>"$work/list-err" || status=$?
[ $status -eq 0 ] && grep -q '^en-ueb-g2\.ctb ' "$work/list" && ! grep -q '^pipe\.ctb' "$work/list" ||
  fail "--braille-table list with a FIFO among the tables: status $status: $(cat "$work/list-err")"

# Without HOME or XDG_CONFIG_HOME: one line, and nothing written in the
# current folder or at the root.
mkdir "$work/cwd"
(cd "$work/cwd" && exec env -u HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME DREV_REPORT_TICKS=1 \
  timeout 30 "$program" --port simulated --learn 2>"$work/nohome-err") &
pid=$!
pids+=($pid)
if wait_until grep -q 'tick 1 at' "$work/nohome-err"; then
  kill -TERM $pid 2>/dev/null
  wait $pid 2>/dev/null
  said=$(grep -v -e '^drev-keyboard: port: ' -e 'tick 1 at' -e '^drev-keyboard: notice: no tray' "$work/nohome-err")
  [[ $said == "drev-keyboard: neither HOME nor XDG_CONFIG_HOME names an absolute folder: no settings are read or kept; the defaults are used"$'\n'"drev-keyboard: neither HOME nor XDG_DATA_HOME names an absolute folder; this session's scores are not kept" ]] ||
    fail "without a home: not the lines wanted: $said"
  [ -z "$(ls -A "$work/cwd")" ] || fail "without a home, files were written in the current folder: $(ls -A "$work/cwd")"
else
  fail "without a home: no first tick: $(cat "$work/nohome-err")"
fi

# The settings window, the tool to mend the file, opens whatever it holds.
for table in nosuch.ctb self.ctb "$long"; do
  home=$work/settings-$RANDOM
  place "braille-table=$table\n" "$home/config/drev-keyboard/drev-keyboard.conf"
  XDG_CONFIG_HOME=$home/config timeout 30 "$program" --settings 2>"$home/err" &
  pid=$!
  pids+=($pid)
  wait_until xdotool search --pid $pid --name '^DREV Keyboard settings$' >/dev/null ||
    fail "--settings with braille-table=${table:0:20}: no settings window: $(cat "$home/err")"
  kill -TERM $pid 2>/dev/null
  wait $pid 2>/dev/null
done
finish
