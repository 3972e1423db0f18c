#!/usr/bin/env bash
# Runs a command with a private D-Bus session bus and at-spi2-core's
# accessibility bus and registry on it, as a desktop session with a screen
# reader has them, so that AT-SPI clients can listen to the program:
#   with_accessibility_bus.sh COMMAND [ARG...]
# The user's own session bus is never touched.
set -euo pipefail
launcher=/usr/libexec/at-spi-bus-launcher
if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARG...]" >&2
  exit 2
fi
for tool in dbus-daemon dbus-send; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done
[ -x "$launcher" ] || { echo "$0: at-spi2-core is missing; run scripts/install-deps.sh" >&2; exit 1; }

dir=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait "${pids[@]}" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

dbus-daemon --session --nofork --nopidfile --address="unix:path=$dir/bus" --print-address=3 \
  3>"$dir/address" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -s "$dir/address" ] && break; sleep 0.025; done
[ -s "$dir/address" ] || { echo "$0: the session bus did not start" >&2; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(head -1 "$dir/address")
export DBUS_SESSION_BUS_ADDRESS

# The launcher starts the accessibility bus and the registry on it; it is
# ready once it can name the bus's address.
"$launcher" --launch-immediately --a11y=1 --screen-reader=1 >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 400); do
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
  sleep 0.025
done
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 ||
  { echo "$0: the accessibility bus did not start" >&2; exit 1; }
unset AT_SPI_BUS_ADDRESS  # clients find the accessibility bus through the session bus

status=0
"$@" || status=$?
exit $status
