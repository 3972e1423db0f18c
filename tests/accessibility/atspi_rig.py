"""drev-keyboard as a screen reader meets it: the program started with its
practice keyboard, its accessibility tree read through AT-SPI (pyatspi), its
events listened to, and keys pressed as on the PC keyboard (xdotool, which
the X server delivers as real keys).

Run the tests under tools/with-private-display.sh --window-manager and
with_accessibility_bus.sh, with Debian's /usr/bin/python3.
"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 30  # seconds for anything to happen, generous for a loaded machine

# The PC keys that stand for the chord keys A to F.
PRACTICE_KEYS = {"A": "f", "B": "d", "C": "s", "D": "j", "E": "k", "F": "l"}

MAIN_CAPTION = "The DREV Back Panel Keyboard in Use   (for other applications as well)     v.5.4"
MAIN_NAME = "The DREV Back Panel Keyboard in Use"  # the main window as screen readers name it


class Failure(Exception):
    pass


def pump(seconds=0.0):
    """Lets AT-SPI deliver what it has, for at least the given time."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.01)


def wait_for(condition, what, timeout=TIMEOUT):
    end = time.monotonic() + timeout
    while True:
        try:
            result = condition()
        except Exception:  # a node that went away while it was read
            result = None
        if result:
            return result
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        pump(0.02)


def walk(node):
    """The node and all its descendants, depth first."""
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def role(node):
    return node.getRoleName()


def has_state(node, state):
    return node.getState().contains(state)


def find(root, what, **conditions):
    """The first node under root with the given role and/or name."""
    for node in walk(root):
        if all(({"role": role, "name": lambda n: n.name}[key](node) == value) for key, value in conditions.items()):
            return node
    raise Failure("found no %s (%s)" % (what, conditions))


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def focused(root):
    for node in walk(root):
        if has_state(node, pyatspi.STATE_FOCUSED):
            return node
    return None


def wait_for_focus(frame, accept, what):
    """The focused node in the frame, once accept(node) holds for it."""
    return wait_for(lambda: (lambda node: node if node is not None and accept(node) else None)(focused(frame)), what)


def window(app, name):
    return wait_for(lambda: next((w for w in app if w is not None and w.name == name), None),
                    "the window named " + repr(name))


def press(node):
    """Presses a button through its action, as a screen reader's user does."""
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) in ("Press", "press", "click"):
            actions.doAction(i)
            return
    raise Failure("%r has no press action" % node.name)


def keys(*arguments):
    """xdotool key commands, such as keys("key", "Tab")."""
    subprocess.run(["xdotool", *arguments], check=True)


def chord(letters):
    """Holds the practice keys of a chord ("BE") for a few ticks and lets them go."""
    pc_keys = [PRACTICE_KEYS[letter] for letter in letters]
    keys(*[arg for key in pc_keys for arg in ("keydown", key)])
    pump(0.15)  # several 30 ms ticks, well below the 15-tick repeat
    keys(*[arg for key in pc_keys for arg in ("keyup", key)])
    pump(0.1)


class EventLog:
    """AT-SPI events of the given types, as (type, detail1, role, name)."""

    def __init__(self, *types):
        self.events = []
        self.types = types
        pyatspi.Registry.registerEventListener(self._heard, *types)

    def _heard(self, event):
        try:
            self.events.append((event.type, event.detail1, role(event.source), event.source.name))
        except Exception:
            pass

    def announcements(self):
        """The texts of the notifications shown, in order."""
        return [name for kind, shown, node_role, name in self.events
                if kind.startswith("object:state-changed:showing") and shown == 1 and node_role == "notification"]


class Program:
    """drev-keyboard on the practice keyboard, with its AT-SPI application."""

    def __init__(self, path, *arguments, focus_in_typing_area=True):
        self.stderr = tempfile.TemporaryFile(mode="w+")
        # Qt reads once, at start-up, whether a screen reader runs; on a
        # launcher just started it now and then read "no" and never spoke.
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.process = subprocess.Popen([path, "--port", "simulated", *arguments], stderr=self.stderr,
                                        env=environment)
        try:
            self.app = wait_for(self._find_app, "drev-keyboard on the accessibility bus")
        except Failure as failure:
            self.close()
            apps = [app.name for app in pyatspi.Registry.getDesktop(0) if app is not None]
            raise Failure("%s (applications there: %r; the program said: %r)" % (failure, apps, self.said()))
        self.main = window(self.app, MAIN_NAME)
        # Start-up leaves the focus in the typing area (unless another window opens with it).
        if focus_in_typing_area:
            self.typing_area = wait_for(lambda: self._focused_typing_area(), "the focus in the typing area")

    def _find_app(self):
        if self.process.poll() is not None:
            raise Failure("drev-keyboard ended at start-up with status %d" % self.process.returncode)
        desktop = pyatspi.Registry.getDesktop(0)
        # The list of applications is read afresh: one that registered while
        # the list was first read could be missing from a kept copy.
        desktop.clear_cache()
        return next((app for app in desktop if app is not None and app.name == "drev-keyboard"), None)

    def _focused_typing_area(self):
        node = focused(self.main)
        return node if node is not None and role(node) == "text" else None

    def said(self):
        """What the program wrote on standard error."""
        self.stderr.seek(0)
        return self.stderr.read()

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def run(test):
    """Runs test(program_path, *arguments) and reports PASS or what failed."""
    try:
        failures = test(*sys.argv[1:]) or []
    except Failure as failure:
        failures = [str(failure)]
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print("PASS")
