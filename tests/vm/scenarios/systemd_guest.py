"""The guest with systemd that the desktop groups boot (desktop_guest.py),
without a desktop: a logind session on tty8 runs a program of the build
tree, as a desktop's session runs the receivers and the programs under
test. harness_paths.py runs it from checkouts in other places."""
import shlex

import desktop_guest

GUEST_CLASS = desktop_guest.DesktopGuest
MODULES = ["uinput"]

SESSION_LOG = "/run/drev-session.log"


def session_runs_the_build(guest, tools):
    """The session's script, in the session that logind made for it, runs
    drev-type from the build tree."""
    drev_type = tools.tool("tools", "drev-type", "drev-type")
    script = f"echo session $XDG_SESSION_ID\n{drev_type} --backend print Ab\n"
    guest.ok(f"printf %s {shlex.quote(script)} > /run/drev-session.sh")
    guest.ok("systemctl start drev-session.service")
    guest.wait_until("! systemctl -q is-active drev-session.service", 60, "the session's script to end")
    log = guest.ok(f"cat {SESSION_LOG}").split("\n")
    assert log[0].startswith("session ") and log[0] != "session ", f"no logind session: {log}"
    assert log[1:3] == ["char U+0041", "char U+0062"], f"drev-type in the session printed {log}"


SCENARIOS = [(f.__name__, f) for f in (session_runs_the_build,)]
