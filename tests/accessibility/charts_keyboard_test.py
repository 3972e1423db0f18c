"""The keyboard and the charts, through AT-SPI: each chart window opens with
the focus on its text, which is the chart as drev-layout-text writes it;
Escape closes the picture windows and the About window; the help hub's Tab
order runs from its chart down its buttons; Ctrl+Tab leaves the typing
area."""
import subprocess

import pyatspi

import atspi_rig as rig

HUB = "DREV Main Characters and HELP       (Click screen when cursor not visible)"

# Windows that Escape closes: the button that opens them, their caption, and
# for a chart the chart's name.
CHART_WINDOWS = [
    ("Wiring schematic", "DREV Evaluation Keyboard Schematic Diagram  -  {url}", "schematic"),
    ("Symbols and 123 chart", "DREV Symbols Mode and 123 Mode Characters", "symbols-123"),
    ("Control chords chart", "DREV Controls in all Modes", "controls"),
    ("Navigation chart", "DREV Navigating in all Modes", "navigation"),
    ("Punctuation chart", "DREV Punctuation in all Modes", "punctuation"),
    ("Accent marks chart", "DREV Intonation etc in all Modes", "accents"),
    ("Back panel picture", "DREV Keyboard on the Back panel of a Wireless Browser/Phone", None),
    ("About", "DREV Back Panel Keyboard Evaluation Software", None),
]

# The chart's text first, then the buttons by the hub's tab indexes.
HUB_TAB_ORDER = ["Main characters, as text", "Accent marks chart", "Symbols and 123 chart", "Mode indicator",
                 "Punctuation chart", "Navigation chart", "Control chords chart", "About", "Back panel picture",
                 "Main characters, as text"]


def chart_text(layout_text, chart):
    return subprocess.run([layout_text, "--text", chart], check=True, capture_output=True, text=True).stdout


def focused_name(frame):
    node = rig.focused(frame)
    return node.name if node is not None else None


def check_chart_text(window, name, expected):
    try:
        text = rig.wait_for_focus(window, lambda node: rig.role(node) == "text", "the focus on the chart's text")
    except rig.Failure as failure:
        return ["%s: %s" % (name, failure)]
    failures = []
    if not text.name.endswith(", as text"):
        failures.append("%s: the chart's text is named %r" % (name, text.name))
    if rig.text_of(text).rstrip("\n") != expected.rstrip("\n"):
        failures.append("%s: the text differs from drev-layout-text's" % name)
    return failures


def test(program_path, layout_text, maker_url):
    program = rig.Program(program_path)
    failures = []
    try:
        # Ctrl+Tab leaves the typing area for the next control.
        rig.keys("key", "ctrl+Tab")
        try:
            rig.wait_for_focus(program.main, lambda node: node.name == "Control lines", "Ctrl+Tab to leave the typing area")
        except rig.Failure as failure:
            failures.append("%s; the focus is on %r" % (failure, focused_name(program.main)))

        rig.press(rig.find(program.main, "the Help button", role="push button", name="Help"))
        hub = rig.window(program.app, HUB)
        rig.wait_for(lambda: rig.has_state(hub, pyatspi.STATE_ACTIVE), "the hub to be active")
        walked = [rig.wait_for_focus(hub, lambda node: True, "a focus in the hub").name]
        for _ in HUB_TAB_ORDER[1:]:
            rig.keys("key", "Tab")
            previous = walked[-1]
            try:
                walked.append(rig.wait_for_focus(hub, lambda node: node.name != previous,
                                                 "Tab to move on from %r" % previous).name)
            except rig.Failure as failure:
                failures.append(str(failure))
                break
        if walked != HUB_TAB_ORDER:
            failures.append("Tab walks the hub as %r" % walked)
        main_characters = rig.find(hub, "the main characters' text", role="text")
        if rig.text_of(main_characters).rstrip("\n") != chart_text(layout_text, "main-characters").rstrip("\n"):
            failures.append("the hub's chart text differs from drev-layout-text's")

        for button, caption, chart in CHART_WINDOWS:
            opener = program.main if button == "Wiring schematic" else hub
            rig.press(rig.find(opener, button, role="push button", name=button))
            name = caption.format(url=maker_url)
            window = rig.window(program.app, name)
            rig.wait_for(lambda: rig.has_state(window, pyatspi.STATE_ACTIVE), name + " to be active")
            if chart is not None:
                failures += check_chart_text(window, name, chart_text(layout_text, chart))
            rig.keys("key", "Escape")
            try:
                rig.wait_for(lambda: all(w is None or w.name != name for w in program.app), "Escape to close " + name)
            except rig.Failure as failure:
                failures.append(str(failure))
        return failures
    finally:
        program.close()


if __name__ == "__main__":
    rig.run(test)
