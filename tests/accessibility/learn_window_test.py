"""The chord trainer as a screen reader meets it: opened by --learn with the
focus in its chord area, every control named and described, the next chord
in a named text, each chord's verdict announced, and what the chords type
kept from the main window's typing area."""
import os
import tempfile

import pyatspi

import atspi_rig as rig

TRAINER = "DREV Learn the chords"


def outside_popups(node):
    """The node and its descendants, but not a combo box's own popup list (Qt's, named by its items)."""
    yield node
    if rig.role(node) != "combo box":
        for child in node:
            if child is not None:
                yield from outside_popups(child)


def test(program_path):
    failures = []
    with tempfile.TemporaryDirectory() as data_home:
        os.environ["XDG_DATA_HOME"] = data_home  # the trainer's progress file goes here
        log = rig.EventLog("object:state-changed:showing")
        program = rig.Program(program_path, "--learn", focus_in_typing_area=False)
        try:
            trainer = rig.window(program.app, TRAINER)
            area = rig.wait_for_focus(trainer, lambda node: node.name == "Chord area", "the focus in the chord area")
            if "chord keys" not in area.description:
                failures.append("the chord area's description is %r" % area.description)
            for node in outside_popups(trainer):
                if rig.has_state(node, pyatspi.STATE_FOCUSABLE) and not (node.name and node.description):
                    failures.append("a focusable %s is named %r, described %r (in %s %r)"
                                    % (rig.role(node), node.name, node.description, rig.role(node.parent),
                                       node.parent.name))
            prompt = rig.find(trainer, "the next chord", name="Next chord")
            if rig.text_of(prompt) != "a, key A, PC key F":
                failures.append("the next chord reads %r" % rig.text_of(prompt))
            lessons = rig.find(trainer, "the lesson list", role="combo box")
            if lessons.name != "Lesson: The six single keys":
                failures.append("the lesson list is named %r, without its value" % lessons.name)
            reference = rig.find(trainer, "the reference", name="All the chords")
            if "h, keys A D E" not in rig.text_of(reference).splitlines():
                failures.append("the reference lacks the line 'h, keys A D E'")

            for keys, words in (("B", "Wrong: key B gave b. a, key A, PC key F"),
                                ("A", "Right: a. Next: b, key B, PC key D")):
                heard = len(log.announcements())
                rig.chord(keys)
                try:
                    rig.wait_for(lambda: words in log.announcements()[heard:], "the verdict %r" % words)
                except rig.Failure as failure:
                    failures.append("%s; heard %r" % (failure, log.announcements()[heard:]))
            if rig.text_of(prompt) != "b, key B, PC key D":
                failures.append("after a right chord the next chord reads %r" % rig.text_of(prompt))
            typing_area = rig.find(rig.window(program.app, rig.MAIN_NAME), "the typing area", name="Typing area")
            if rig.text_of(typing_area):
                failures.append("the trainer's chords typed %r into the typing area" % rig.text_of(typing_area))
            return failures
        finally:
            program.close()


if __name__ == "__main__":
    rig.run(test)
