"""With an accessibility client listening, as a screen reader does, the
practice keys type what their chords type: F types "a", not "f"."""
import pyatspi

import atspi_rig as rig


def test(program_path):
    # An event listener makes Qt hand every key to the accessibility bus
    # first; a key listener is what a screen reader adds.
    log = rig.EventLog("object:state-changed:focused")
    pyatspi.Registry.registerKeystrokeListener(lambda event: False, mask=pyatspi.allModifiers(),
                                               kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT))
    program = rig.Program(program_path)
    try:
        failures = []
        # F, L, F, J, F are the chord keys A, F, A, D, A.
        for letter in "AFADA":
            rig.chord(letter)
        try:
            rig.wait_for(lambda: len(rig.text_of(program.typing_area)) >= 5, "five characters in the typing area")
        except rig.Failure:
            pass
        typed = rig.text_of(program.typing_area)
        if typed != "afada":
            failures.append("the practice keys typed %r, not 'afada'" % typed)
        rig.press(rig.find(program.main, "the Help button", role="push button", name="Help"))
        hub = rig.window(program.app, "DREV Main Characters and HELP       (Click screen when cursor not visible)")
        rig.wait_for(lambda: rig.has_state(hub, pyatspi.STATE_ACTIVE), "the help window to be active")
        rig.chord("C")
        try:
            rig.wait_for(lambda: rig.text_of(program.typing_area) == typed + "c", "the chord in the typing area")
        except rig.Failure:
            failures.append("with the help window active the practice keys typed %r into the typing area"
                            % rig.text_of(program.typing_area)[len(typed):])
        del log
        return failures
    finally:
        program.close()


if __name__ == "__main__":
    rig.run(test)
