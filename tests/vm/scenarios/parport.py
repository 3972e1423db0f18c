"""`--port ppdev` and `--port direct` on the real kernel's parallel-port
drivers (parport_pc, ppdev, lp) and QEMU's emulated port at 0x378.

The emulated port's status lines cannot be driven from the host: they read
as an idle printer's (0xD8 here), so no key of a chord keyboard can be
closed there, and no chord is typed in these scenarios. What the real
drivers do answer is checked: opening, claiming, forward mode, the lines
left high at the end (also from an X session with windows open and the
xtest typer), a port held by another program, a port that is missing, and
the I/O ports reached through ioperm."""
import shlex

MODULES = ["parport_pc", "uinput"]

PORT = "/dev/parport0"


def lines_after(tools):
    """What a second program that claims the port reads on its lines."""
    return tools.guest.ok(f"{tools.tool('tests', 'vm', 'drev-vm-parport')} {PORT}").strip()


def runs_and_leaves_lines_high(port):
    def scenario(guest, tools):
        run = tools.start("--port", port, "--typer", "uinput")
        run.wait_log("port: ")
        run.wait_scanning()
        assert run.running(), run.log()
        if port.startswith("ppdev"):
            active = guest.ok("cat /proc/sys/dev/parport/parport0/devices/active").strip()
            assert active.startswith("ppdev"), f"the port is claimed by {active!r}, not through ppdev"
        assert run.stop("TERM") == 128 + 15, run.log()
        # Every data line high (no key line driven), the status of an idle printer.
        assert lines_after(tools) == "data 0xFF status 0xD8", lines_after(tools)
    return scenario


DISPLAY = ":7"


def x(command):
    return f"env DISPLAY={DISPLAY} {command}"


def start_x_session(guest, tools):
    """An X server with a window manager and an xterm open."""
    tools.background(f"Xvfb {DISPLAY} -nolisten tcp -noreset", "/run/xvfb.log")
    guest.wait_until(x("xdpyinfo >/dev/null 2>&1"), 60, "Xvfb to start")
    tools.background(x("openbox"), "/run/openbox.log")
    guest.wait_until(x("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"), 30, "openbox")
    tools.background(x("xterm"), "/run/xterm.log")
    guest.wait_until(x("xdotool search --class xterm >/dev/null"), 30, "the xterm")


def ppdev_from_an_x_session(guest, tools):
    """Started in a desktop session, its windows open and typing through
    XTest, then ended by SIGTERM, SIGINT or SIGHUP: the lines are left high
    as without one."""
    guest.modprobe("ppdev")
    start_x_session(guest, tools)
    for signal, number in (("TERM", 15), ("INT", 2), ("HUP", 1)):
        run = tools.start("--port", "ppdev", "--typer", "xtest", env={"DISPLAY": DISPLAY, "QT_QPA_PLATFORM": "xcb"})
        try:
            run.wait_log("port: ", timeout=60)
        except AssertionError as error:
            raise AssertionError(f"{error}; at the end: {run.log()!r}") from None
        run.wait_scanning()
        guest.wait_until(x(f"xdotool search --pid {run.pid} --onlyvisible --name {shlex.quote('DREV')} >/dev/null"),
                         60, "the program's main window")
        assert run.running(), run.log()
        assert run.stop(signal) == 128 + number, run.log()
        assert lines_after(tools) == "data 0xFF status 0xD8", f"after SIG{signal}: {lines_after(tools)}"


def without_ppdev_module(guest, tools):
    guest.ok("rmmod ppdev 2>/dev/null; true")
    status, output = tools.run("--port", "ppdev", "--typer", "uinput")
    assert status != 0 and "load the ppdev module" in output, output
    guest.modprobe("ppdev")


def missing_port(guest, tools):
    status, output = tools.run("--port", "ppdev:/dev/parport3", "--typer", "uinput")
    assert status != 0 and "/dev/parport3" in output, output


def held_by_another_program(guest, tools):
    tools.background(f"{tools.tool('tests', 'vm', 'drev-vm-parport')} {PORT} hold", "/run/hold.log")
    guest.wait_until("grep -q data /run/hold.log", 20, "the other program to claim the port")
    status, output = tools.run("--port", "ppdev", "--typer", "uinput")
    assert status != 0 and "held by ppdev0 (another program, through ppdev)" in output, output


def direct_as_user(guest, tools):
    status, output = tools.run("--port", "direct:0x378", "--typer", "uinput", user="nobody")
    assert status != 0 and "CAP_SYS_RAWIO" in output, output


SCENARIOS = [
    ("ppdev_without_its_module", without_ppdev_module),
    ("ppdev_claims_scans_and_leaves_lines_high", runs_and_leaves_lines_high("ppdev")),
    ("ppdev_from_an_x_session_leaves_lines_high", ppdev_from_an_x_session),
    ("ppdev_missing_port", missing_port),
    ("ppdev_port_held_by_another_program", held_by_another_program),
    ("direct_0x378_through_ioperm", runs_and_leaves_lines_high("direct:0x378")),
    ("direct_refused_without_root", direct_as_user),
]
