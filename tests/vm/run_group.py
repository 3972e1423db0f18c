#!/usr/bin/env python3
"""Runs one group of scenarios in one boot of the test machine, for CTest.

usage: run_group.py BUILD_DIR GROUP [SCENARIO...]
GROUP names a module in scenarios/; its SCENARIOS run in order, each
reported as PASS or FAIL with what went wrong. Exit status 77 (CTest's
skip) when the machine lacks QEMU or the kernel, 1 when a scenario failed.
"""
import importlib
import os
import sys
import time
import traceback

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vm  # noqa: E402
from guest_tools import Tools  # noqa: E402

SKIP = 77


def main():
    group, only = sys.argv[2], sys.argv[3:]
    build_dir = os.path.realpath(sys.argv[1])  # the guest's commands run from /
    scenarios = importlib.import_module("scenarios." + group)
    try:
        vm.check_host()
    except vm.Unavailable as reason:
        print(f"SKIP: {reason}")
        return SKIP
    chosen = [(name, run) for name, run in scenarios.SCENARIOS if not only or name in only]
    started = time.monotonic()
    failed = []
    try:  # a group may need more of the machine (a desktop)
        getattr(scenarios, "check_host", lambda: None)()
    except vm.Unavailable as reason:
        print(f"SKIP: {reason}")
        return SKIP
    # Every guest shares the build tree at its own path; a desktop's boots systemd.
    options = getattr(scenarios, "GUEST", {})
    guest_class = getattr(scenarios, "GUEST_CLASS", vm.Guest)
    with guest_class(shares=[build_dir], **options) as guest:
        print(f"booted Debian's kernel {guest.ok('uname -r').strip()} in {time.monotonic() - started:.1f} s")
        guest.modprobe(*scenarios.MODULES)
        tools = Tools(guest, build_dir)
        for name, run in chosen:
            began = time.monotonic()
            try:
                run(guest, tools)
                print(f"PASS {name} ({time.monotonic() - began:.1f} s)")
            except Exception as error:  # one scenario's failure is reported and the next runs
                failed.append(name)
                print(f"FAIL {name} ({time.monotonic() - began:.1f} s): {error}")
                traceback.print_exc(limit=-3, file=sys.stdout)
            finally:
                guest.release_all()
                tools.end_all()
            sys.stdout.flush()
    print(f"{group}: {len(chosen) - len(failed)} passed, {len(failed)} failed "
          f"in {time.monotonic() - started:.1f} s" + (f" ({', '.join(failed)})" if failed else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
