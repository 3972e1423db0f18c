"""The settings window of --settings over AT-SPI: a dialog, its focused list
named with its value; and Escape in an open drop-down list, with a key listener on the
accessibility bus as a screen reader has one: the list closes, the window
stays; the next Escape closes the window. In the settings window of
--settings, where closing the window ends the program, opened by Alt+Down
as a keyboard user opens it."""
import os
import subprocess
import tempfile

import pyatspi

import atspi_rig as rig

SETTINGS = "DREV Keyboard settings"


def list_open(app):
    """A combo box's list shown: Qt's popup is a window of its own."""
    desktop = pyatspi.Registry.getDesktop(0)
    desktop.clear_cache()
    for node in rig.walk(app):
        if rig.role(node) in ("list", "menu") and rig.has_state(node, pyatspi.STATE_SHOWING):
            return node
    return None


def test(program_path):
    failures = []
    pyatspi.Registry.registerKeystrokeListener(lambda event: False, mask=pyatspi.allModifiers(),
                                               kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT))
    with tempfile.TemporaryDirectory() as config:
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XDG_CONFIG_HOME=config)
        process = subprocess.Popen([program_path, "--settings"], env=environment)
        try:
            app = rig.wait_for(lambda: next((a for a in pyatspi.Registry.getDesktop(0)
                                             if a is not None and a.name == "drev-keyboard"), None),
                               "drev-keyboard on the accessibility bus")
            window = rig.window(app, SETTINGS)
            if rig.role(window) != "dialog":
                failures.append("the settings window is a %r, not a dialog" % rig.role(window))
            rig.wait_for(lambda: rig.has_state(window, pyatspi.STATE_ACTIVE), "the settings window to be active")
            combo = rig.wait_for_focus(window, lambda node: rig.role(node) == "combo box", "a list in focus")
            # Its name carries its value: Qt 6.4 gives no selection of a closed list.
            if not combo.name.startswith("Chord keys: A chord keyboard"):
                failures.append("the focused list is named %r, without its value" % combo.name)
            rig.keys("key", "alt+Down")
            rig.wait_for(lambda: list_open(app), "the list of %r open" % combo.name)
            rig.keys("key", "Escape")
            rig.wait_for(lambda: process.poll() is not None or list_open(app) is None, "the list closed")
            rig.pump(1.0)  # time for a second, wrong close
            if process.poll() is not None:
                failures.append("Escape in the open list ended --settings (status %d)" % process.returncode)
                return failures
            rig.keys("key", "Escape")
            try:
                process.wait(timeout=rig.TIMEOUT)
            except subprocess.TimeoutExpired:
                failures.append("Escape with the list closed did not close the settings window")
            return failures
        finally:
            if process.poll() is None:
                process.terminate()
                process.wait()


if __name__ == "__main__":
    rig.run(test)
