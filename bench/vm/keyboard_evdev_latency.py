#!/usr/bin/env python3
"""keyboard:evdev pass-through latency on Debian's real kernel (under QEMU):
a key on the guest's PS/2 keyboard to the same key on the program's virtual
keyboard, both times taken by the kernel itself (a kprobe on input_event,
which every input driver and uinput call, read from the trace buffer).

usage: keyboard_evdev_latency.py BUILD_DIR [--keys N]
Exit status 77 when the machine lacks QEMU or the kernel.
"""
import argparse
import os
import re
import statistics
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "vm"))
import vm  # noqa: E402
from guest_tools import Tools  # noqa: E402

TRACE = "/sys/kernel/tracing"
# input_event(struct input_dev *dev, unsigned int type, unsigned int code, int value);
# dev->name is the structure's first member.
PROBE = "p:drev/key input_event name=+0(+0(%di)):string type=%si:u32 code=%dx:u32 value=%cx:s32"
LINE = re.compile(r'\s(\d+\.\d+): key: .*name="([^"]*)" type=1 code=(\d+) value=(\d+)')


def main():
    options = argparse.ArgumentParser()
    options.add_argument("build")
    options.add_argument("--keys", type=int, default=200)
    arguments = options.parse_args()
    build = os.path.realpath(arguments.build)  # the guest's commands run from /
    try:
        vm.check_host()
    except vm.Unavailable as reason:
        print(f"keyboard_evdev_latency: {reason}", file=sys.stderr)
        return 77
    with vm.Guest(shares=[build]) as guest:
        guest.modprobe("uinput", "evdev")
        tools = Tools(guest, build)
        guest.ok(f"mount -t tracefs tracefs {TRACE}; echo mono > {TRACE}/trace_clock;"
                 f" echo '{PROBE}' >> {TRACE}/kprobe_events; echo 'type == 1' > {TRACE}/events/drev/key/filter")
        run = tools.start("--port", "keyboard:evdev", "--typer", "uinput")
        run.wait_scanning()
        tools.wait_taken("AT Translated Set 2 keyboard")
        trace = ""
        # In rounds of ten keys, each trace read and cleared (a long
        # unread trace made the guest stall here).
        for _ in range(0, arguments.keys, 10):
            guest.ok(f"echo > {TRACE}/trace; echo 1 > {TRACE}/events/drev/key/enable")
            for _ in range(10):
                guest.key("x", True)
                time.sleep(0.02)
                guest.key("x", False)
                time.sleep(0.03)
            time.sleep(0.3)
            trace += guest.ok(f"echo 0 > {TRACE}/events/drev/key/enable; grep -F key: {TRACE}/trace")
        run.stop()
    pressed, latencies = {}, []
    for stamp, name, code, value in LINE.findall(trace):
        if name == "AT Translated Set 2 keyboard":
            pressed[(code, value)] = float(stamp)
        elif name == "DREV Keyboard" and (code, value) in pressed:
            latencies.append((float(stamp) - pressed.pop((code, value))) * 1e6)
    if not latencies:
        sys.exit("no key came through: " + trace[-2000:])
    latencies.sort()
    p99 = latencies[min(len(latencies) - 1, int(len(latencies) * 0.99))]
    print(f"keyboard:evdev pass-through on the real kernel (TCG guest), {len(latencies)} key events:"
          f" median {statistics.median(latencies):.0f} us, 99th percentile {p99:.0f} us")


if __name__ == "__main__":
    sys.exit(main())
