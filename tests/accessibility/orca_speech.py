"""What Orca says while drev-keyboard is used on its practice keys: starts
Orca with a private profile and its debug log, in which Orca writes every
text it hands to its speech output ("SPEECH OUTPUT: ..."), plays a few mode
chords, lets the typing test start while xterm has the focus, and prints
what Orca said. Not one of the CTest tests (Orca is not among the
dependencies); run it by hand where the orca package is installed:

  tools/with-private-display.sh --window-manager \\
    tests/accessibility/with_accessibility_bus.sh \\
    /usr/bin/python3 tests/accessibility/orca_speech.py build/default/app/drev-keyboard
"""
import re
import shutil
import subprocess
import sys
import tempfile

import pyatspi

import atspi_rig as rig

# Shift three times round, numbers on and off, Braille mode in and out.
CHORDS = ["BE", "BE", "BE", "ABCDEF", "ABCDEF", "ABCDF", "ABCDEF", "CDEF", "ABCDEF"]


def orca_is_listening():
    desktop = pyatspi.Registry.getDesktop(0)
    desktop.clear_cache()
    return any(app is not None and app.name == "orca" for app in desktop)


def main(program_path):
    if shutil.which("orca") is None:
        print("orca is not installed: apt-get install --no-install-recommends orca", file=sys.stderr)
        return 77
    profile = tempfile.mkdtemp()
    debug_log = profile + "/orca-debug.out"
    log = rig.EventLog("object:state-changed:showing")
    orca = subprocess.Popen(["orca", "--user-prefs", profile, "--debug-file", debug_log],
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        rig.wait_for(orca_is_listening, "Orca to start")
        program = rig.Program(program_path)
        try:
            rig.pump(3.0)  # Orca reads the new window and the focus first
            for keys in CHORDS:
                heard = len(log.announcements())
                rig.chord(keys)
                rig.wait_for(lambda: len(log.announcements()) > heard, "the announcement after " + keys)
                rig.pump(1.0)  # time for Orca to speak
            rig.press(rig.find(program.main, "the typing test's button", role="push button",
                               name="One-minute typing test"))
            xterm = subprocess.Popen(["xterm", "-title", "another application"], stderr=subprocess.DEVNULL)
            try:
                rig.wait_for(lambda: "Timer on. Start typing!" in log.announcements(), "the typing test to start")
                rig.pump(1.0)
            finally:
                xterm.terminate()
                xterm.wait()
        finally:
            program.close()
    finally:
        orca.terminate()  # Orca writes out its debug log as it ends
        orca.wait()
    with open(debug_log, encoding="utf-8", errors="replace") as debug:
        for line in re.findall(r"SPEECH OUTPUT: '(.*?)' ?\{", debug.read()):
            print(line)
    shutil.rmtree(profile, ignore_errors=True)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(*sys.argv[1:]))
    except rig.Failure as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
