#!/usr/bin/env python3
"""Time per character typed through the uinput typer on real desktops in
the real-kernel guest (under QEMU, an emulated CPU): GNOME Shell with IBus,
GNOME Shell with IBus ended, GNOME installed without IBus, KDE Plasma (no
IBus), and sway. Each run is `drev-type --backend uinput` of a
100-character text with capitals and Enter into a GTK 3 entry (foot on
sway), against the same with Enter alone: the difference over 100 is the
time per character; every line is checked.

usage: desktop_typing_bench.py BUILD_DIR [--runs N] [--only NAME...]
"""
import argparse
import os
import shlex
import statistics
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "vm"))
import desktop_guest  # noqa: E402
import desktop_scenarios  # noqa: E402
import desktop_tools  # noqa: E402
import vm  # noqa: E402
from guest_tools import Tools  # noqa: E402
from scenarios import display_servers  # noqa: E402

TEXT = desktop_scenarios.LONG  # the desktop tests' long text
assert len(TEXT) == 100


def timed(guest, command):
    """Runs a command in the guest; returns its wall time in ms, by the guest's clock."""
    out = guest.ok(f"s=$(date +%s%N); {command} > /dev/null; e=$(date +%s%N); echo $(( (e - s) / 1000 ))")
    return int(out.strip().splitlines()[-1]) / 1000


def measure(guest, drev_type, received, runs):
    """ms per character over `runs`, and how many lines arrived exact."""
    per_character, exact = [], 0
    for run in range(runs):
        # Starting and ending, with the wait of a keyboard that typed before it goes.
        empty = timed(guest, f"{drev_type} {shlex.quote('{ENTER}')}")
        time.sleep(1)
        full = timed(guest, f"{drev_type} {shlex.quote(TEXT)} {shlex.quote('{ENTER}')}")
        time.sleep(2)
        per_character.append((full - empty) / len(TEXT))
        got = received()
        exact += got == TEXT
        if got != TEXT:
            print(f"  run {run + 1} received {got!r}", flush=True)
    return statistics.median(per_character), exact


def on_desktop(build, name, runs, end_ibus=False, ibus=True):
    with desktop_guest.DesktopGuest(shares=[build]) as guest:
        tools = Tools(guest, build)
        d = desktop_tools.Desktop(guest, tools, name, ibus=ibus).start()
        if end_ibus:
            guest.ok(d.env + "ibus exit")
            time.sleep(5)
            owned = guest.sh(d.env + "gdbus call --session --dest org.freedesktop.DBus --object-path "
                             "/org/freedesktop/DBus --method org.freedesktop.DBus.NameHasOwner org.freedesktop.IBus")[1]
            if "true" in owned:
                return None
        lines = d.gtk3()
        program = shlex.quote(os.path.join(build, "tools", "drev-type", "drev-type"))

        def received():
            typed = [line for line in guest.ok(f"cat {lines}").splitlines() if line not in ("[focus]", "")]
            return typed[-1] if typed else None

        return measure(guest, f"env {d.env} {program} --backend uinput", received, runs)


def on_sway(build, runs):
    with vm.Guest(shares=[build]) as guest:
        guest.modprobe("uinput", "evdev")
        tools = Tools(guest, build)
        display_servers.start_udev(guest, tools)
        _, typed = display_servers.start_sway(guest, tools)
        home = display_servers.SWAY_HOME
        socket = guest.ok(f"cd {home} && ls wayland-* | grep -v lock | head -n1").strip()
        program = shlex.quote(os.path.join(build, "tools", "drev-type", "drev-type"))

        def received():
            text = display_servers.received(guest, typed).decode(errors="replace")
            lines = [line for line in text.split("\r") if line]
            return lines[-1] if lines else None

        return measure(guest, f"env XDG_RUNTIME_DIR={home} WAYLAND_DISPLAY={socket} LANG=C.UTF-8 {program} "
                              "--backend uinput", received, runs)


def main():
    options = argparse.ArgumentParser()
    options.add_argument("build")
    options.add_argument("--runs", type=int, default=3)
    options.add_argument("--only", nargs="*")
    arguments = options.parse_args()
    build = os.path.abspath(arguments.build)
    cases = {
        "GNOME with IBus": lambda: on_desktop(build, "GNOME", arguments.runs),
        "GNOME, IBus ended": lambda: on_desktop(build, "GNOME", arguments.runs, end_ibus=True),
        "GNOME without IBus": lambda: on_desktop(build, "GNOME", arguments.runs, ibus=False),
        "KDE Plasma": lambda: on_desktop(build, "KDE", arguments.runs),
        "sway": lambda: on_sway(build, arguments.runs),
    }
    for name, run in cases.items():
        if arguments.only and name not in arguments.only:
            continue
        try:
            result = run()
        except vm.Unavailable as reason:
            print(f"{name}: skipped ({reason})")
            continue
        if result is None:
            print(f"{name}: skipped (IBus came back)")
            continue
        per_character, exact = result
        print(f"{name}: {per_character:.2f} ms per character (median of {arguments.runs}), "
              f"{exact} of {arguments.runs} lines exact", flush=True)


if __name__ == "__main__":
    main()
