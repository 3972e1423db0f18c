#!/usr/bin/env bash
# drev-keyboard on an X11 desktop: its tray icon in a real X11 tray (trayer,
# an XEmbed tray host), embedded when the tray is there at start and also
# when the tray comes only after the program (as a panel may at login);
# Ctrl+Q ending it from its window; its settings file read, a refused value
# said in one line, the file never written by the program on its own;
# --settings opening the settings window alone, which writes nothing by
# itself. Run under
# tools/with-private-display.sh:   desktop_x11_test.sh PROGRAM
set -uo pipefail
program=$1
command -v trayer >/dev/null || { echo "trayer is missing; run scripts/install-deps.sh" >&2; exit 1; }
source "$(dirname "$0")/../support/script_rig.sh"

# Whether a window of drev-keyboard sits inside trayer's panel.
embedded() {
  xwininfo -root -tree | awk '
    /\("panel" "trayer"\)/ { inside = 1; depth = match($0, /[^ ]/); next }
    inside && match($0, /[^ ]/) <= depth && /0x/ { inside = 0 }
    inside && /\("drev-keyboard" "drev-keyboard"\)/ { found = 1 }
    END { exit !found }'
}
wait_until() {
  for _ in $(seq 1000); do "$@" && return 0; sleep 0.02; done
  return 1
}
panel_up() { xwininfo -root -tree | grep -q '("panel" "trayer")'; }

start_tray() {
  trayer --edge top --width 20 --height 32 --SetDockType false >/dev/null 2>&1 &
  tray=$!
  pids+=($tray)
  wait_until panel_up || fail "trayer's panel did not appear"
}
start_program() {
  XDG_CONFIG_HOME=$work/config "$program" --port simulated 2>"$work/err" &
  program_pid=$!
  pids+=($program_pid)
  wait_until grep -q '^drev-keyboard: port: ' "$work/err" || fail "the program did not start: $(cat "$work/err")"
}
stop() { kill "$@" 2>/dev/null; wait "$@" 2>/dev/null; }

# A settings file as a user may leave it: one value the program refuses.
mkdir -p "$work/config/drev-keyboard"
settings=$work/config/drev-keyboard/drev-keyboard.conf
printf '# written by hand\nport=lpt1\ntoggle-key=pause\n' >"$settings"
cp "$settings" "$work/settings-before"

# The tray first, then the program.
start_tray
start_program
wait_until embedded || fail "the icon is not embedded in a tray that was there at start"
grep -qx "drev-keyboard: $settings: port=lpt1: unknown port 'lpt1'; valid values: .*; the default is used" "$work/err" ||
  fail "the refused setting was not said in one line: $(cat "$work/err")"
grep -q '^drev-keyboard: port: .*toggle key: Pause' "$work/err" || fail "the toggle key setting was not used: $(cat "$work/err")"
stop "$program_pid"
stop "$tray"

# The program first: it runs without a tray, and its icon goes in once a
# tray comes.
start_program
embedded && fail "an icon is embedded without a tray"
kill -0 "$program_pid" || fail "the program did not keep running without a tray"
start_tray
wait_until embedded || fail "the icon is not embedded in a tray that came after the program"
if grep -v '^drev-keyboard: ' "$work/err" | grep -q .; then fail "Qt complained: $(cat "$work/err")"; fi

# Ctrl+Q in a window that has the focus ends the program in order.
focused() { [ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" = "$1" ]; }
quits_with_ctrl_q() {
  local pid=$1 caption=$2
  wait_until focused "$caption" || { fail "\"$caption\" did not get the focus"; return; }
  xdotool key ctrl+q
  for _ in $(seq 500); do kill -0 "$pid" 2>/dev/null || break; sleep 0.02; done
  if kill -0 "$pid" 2>/dev/null; then fail "Ctrl+Q did not end the program in \"$caption\""; return; fi
  wait "$pid"
  local status=$?
  [ $status -eq 0 ] || fail "Ctrl+Q in \"$caption\" ended the program with status $status"
}
quits_with_ctrl_q "$program_pid" "The DREV Back Panel Keyboard in Use   (for other applications as well)     v.5.4"
cmp -s "$settings" "$work/settings-before" || fail "the program rewrote its settings file: $(cat "$settings")"
rm -r "$work/config/drev-keyboard"

XDG_CONFIG_HOME=$work/config "$program" --settings 2>"$work/err" &
settings_pid=$!
pids+=($settings_pid)
# Its own icon, for task bars that show the window's (KDE Plasma's).
wait_until focused "DREV Keyboard settings" &&
  { xprop -id "$(xdotool getwindowfocus)" _NET_WM_ICON | grep -q '^_NET_WM_ICON(CARDINAL) = ' ||
    fail "the settings window has no icon of its own"; }
quits_with_ctrl_q "$settings_pid" "DREV Keyboard settings"
[ -e "$work/config/drev-keyboard" ] && fail "the settings window wrote a file without a choice: $(ls -R "$work/config")"
grep -q . "$work/err" && fail "--settings said something: $(cat "$work/err")"
finish
