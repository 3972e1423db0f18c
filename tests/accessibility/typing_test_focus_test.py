"""The typing test as a screen reader's user starts it: the button says what
to do in keyboard terms, and starting the test brings the focus to the
typing area from wherever it was in the window."""
import atspi_rig as rig


def test(program_path):
    failures = []
    program = rig.Program(program_path)
    try:
        button = rig.find(program.main, "the typing test's button", role="push button", name="One-minute typing test")
        for words in ("Press Space", "typing area", "Ten seconds before the end", "characters per minute"):
            if words not in button.description:
                failures.append("the typing test's description lacks %r: %r" % (words, button.description))
        rig.keys("key", "ctrl+Tab")  # out of the typing area
        rig.wait_for_focus(program.main, lambda node: rig.role(node) != "text", "the focus out of the typing area")
        rig.press(button)
        rig.wait_for_focus(program.main, lambda node: node.name == "Typing area", "the focus in the typing area")
        return failures
    finally:
        program.close()


if __name__ == "__main__":
    rig.run(test)
