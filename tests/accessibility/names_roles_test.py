"""Every window of drev-keyboard through AT-SPI: each is a frame named by its
caption (the indicator's name said right, the main window's caption in short), every node that takes the focus
has a name and a description, the indicator's strip is a status bar in
words and the typing area is named."""
import pyatspi

import atspi_rig as rig


def captions(maker_url):
    return {
        "main": rig.MAIN_NAME,  # the caption's short form
        "indicator": "DREV Mode indicator",
        "hub": "DREV Main Characters and HELP       (Click screen when cursor not visible)",
        "schematic": "DREV Evaluation Keyboard Schematic Diagram  -  " + maker_url,
        "symbols": "DREV Symbols Mode and 123 Mode Characters",
        "punctuation": "DREV Punctuation in all Modes",
        "controls": "DREV Controls in all Modes",
        "navigation": "DREV Navigating in all Modes",
        "accents": "DREV Intonation etc in all Modes",
        "about": "DREV Back Panel Keyboard Evaluation Software",
        "back panel": "DREV Keyboard on the Back panel of a Wireless Browser/Phone",
    }


def test(program_path, maker_url):
    program = rig.Program(program_path)
    failures = []
    try:
        rig.press(rig.find(program.main, "the Help button", role="push button", name="Help"))
        rig.press(rig.find(program.main, "the schematic button", role="push button", name="Wiring schematic"))
        hub = rig.window(program.app, captions(maker_url)["hub"])
        for name in ("Symbols and 123 chart", "Control chords chart", "Navigation chart", "Punctuation chart",
                     "Accent marks chart", "Back panel picture", "About"):
            rig.press(rig.find(hub, name, role="push button", name=name))
        expected = captions(maker_url)
        for caption in expected.values():
            rig.window(program.app, caption)

        frames = [w for w in program.app if w is not None]
        for frame in frames:
            if rig.role(frame) != "frame":
                failures.append("the window %r is a %s, not a frame" % (frame.name, rig.role(frame)))
        names = sorted(frame.name for frame in frames)
        if names != sorted(expected.values()):
            failures.append("the windows are named %r" % names)

        for frame in frames:
            for node in rig.walk(frame):
                if not rig.has_state(node, pyatspi.STATE_FOCUSABLE):
                    continue
                where = "%s in %r" % (rig.role(node), frame.name)
                if not node.name:
                    failures.append("a focusable %s has no name" % where)
                elif not node.description:
                    failures.append("%r, a focusable %s, has no description" % (node.name, where))

        indicator = rig.window(program.app, expected["indicator"])
        strip = rig.find(indicator, "the indicator's strip", role="status bar")
        if strip.name != "Letters" or rig.text_of(strip) != "Letters":
            failures.append("the indicator's strip reads %r / %r, not 'Letters'" % (strip.name, rig.text_of(strip)))
        typing_area = program.typing_area
        if typing_area.name != "Typing area":
            failures.append("the typing area is named %r" % typing_area.name)
        return failures
    finally:
        program.close()


if __name__ == "__main__":
    rig.run(test)
