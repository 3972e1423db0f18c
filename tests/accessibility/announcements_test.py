"""What a screen reader hears: each mode chord on the practice keys is
announced with the words of the new mode, as a notification shown again,
heard from the AT-SPI events that arrive, and so is the toggle key that
suspends the chord keys; the typing test's message is announced while
another application has the focus."""
import subprocess

import atspi_rig as rig

# Each chord in turn, from start-up, and the words its announcement carries.
# Shift BE, Symbols ACDF, all six ABCDEF, Ctrl ABCDF, Alt ABCEF.
MODE_CHORDS = [
    ("BE", "Letters, Shift"),
    ("BE", "Capitals, Caps lock"),
    ("ACDF", "Capitals, Symbols once, Caps lock"),
    ("ACDF", "Symbols locked, Caps lock"),
    ("ACDF", "Letters, Caps lock"),
    ("BE", "Letters"),
    ("ABCDEF", "Numbers"),
    ("ACDF", "Numbers, next chord a letter, Symbols once"),
    ("ABCDEF", "Function keys"),
    ("ABCDEF", "Letters"),
    ("ABCDF", "Letters, Control"),
    ("ABCEF", "Letters, Control, Alt"),
    ("ABCEF", "Letters"),  # a lone Alt, which uses up the latches
    ("ABCEF", "Letters, Alt"),
    ("ABCDEF", "Letters, Game controls"),
    ("ABCDEF", "Letters"),
    ("ABCDF", "Letters, Control"),
    ("ABCDEF", "Braille mode, letters"),
    ("F", "Braille mode, capitals"),
    ("A", "Braille mode, letters"),
    ("CDEF", "Braille mode, numbers"),
    ("ABCDEF", "Letters"),
]


def test(program_path):
    log = rig.EventLog("object:state-changed:showing")
    program = rig.Program(program_path, "--say-typed", "off")  # the modes alone; typed_speech_test.py hears the rest
    failures = []
    try:
        for keys, words in MODE_CHORDS:
            heard = len(log.announcements())
            rig.chord(keys)
            try:
                rig.wait_for(lambda: len(log.announcements()) > heard, "an announcement after %s" % keys)
            except rig.Failure as failure:
                failures.append(str(failure))
                break
            rig.pump(0.1)  # anything said twice would arrive now
            said = log.announcements()[heard:]
            if said != [words]:
                failures.append("the chord %s was announced as %r, not %r" % (keys, said, words))

        # The toggle key (Scroll Lock) suspends and resumes the chord keys.
        for words in ("Chord keys: off, the keys type their own letters", "Chord keys: on"):
            heard = len(log.announcements())
            rig.keys("key", "Scroll_Lock")
            try:
                rig.wait_for(lambda: words in log.announcements()[heard:], "the toggle key's %r" % words)
            except rig.Failure as failure:
                failures.append(str(failure))

        # The typing test speaks while another application has the focus.
        rig.press(rig.find(program.main, "the typing test's button", role="push button",
                           name="One-minute typing test"))
        rig.wait_for(lambda: "Click screen and then wait...." in log.announcements(), "the typing test's prompt")
        heard = len(log.announcements())
        xterm = subprocess.Popen(["xterm", "-title", "another application"], stderr=subprocess.DEVNULL)
        try:
            rig.wait_for(lambda: subprocess.run(["xdotool", "getactivewindow", "getwindowname"], capture_output=True,
                                                text=True).stdout.strip() == "another application",
                         "xterm to have the focus")
            rig.wait_for(lambda: "Timer on. Start typing!" in log.announcements()[heard:],
                         "the start of the typing test to be announced")
            active = subprocess.run(["xdotool", "getactivewindow", "getwindowname"], capture_output=True,
                                    text=True).stdout.strip()
            if active != "another application":
                failures.append("the focus went to %r when the typing test started" % active)
        finally:
            xterm.terminate()
            xterm.wait()
        return failures
    finally:
        program.close()


if __name__ == "__main__":
    rig.run(test)
