"""What a chord typed is heard: with the default --say-typed on, a chord on
the practice keys is announced in words, once, and joined with the mode
change it brings; Ctrl+Shift+M says the mode again; --say-typed off says
nothing of what was typed."""
import atspi_rig as rig


def heard_after(log, action, what):
    heard = len(log.announcements())
    action()
    rig.wait_for(lambda: len(log.announcements()) > heard, what)
    rig.pump(0.2)  # anything said twice would arrive now
    return log.announcements()[heard:]


def test(program_path):
    failures = []
    log = rig.EventLog("object:state-changed:showing")
    program = rig.Program(program_path)
    try:
        for keys, words in (("ADE", ["h"]), ("DEF", ["Space"]), ("BE", ["Letters, Shift"]),
                            ("ADE", ["H, Letters"])):
            said = heard_after(log, lambda: rig.chord(keys), "an announcement after %s" % keys)
            if said != words:
                failures.append("the chord %s was announced as %r, not %r" % (keys, said, words))
        said = heard_after(log, lambda: rig.keys("key", "ctrl+shift+m"), "the mode said again")
        if said != ["Letters"]:
            failures.append("Ctrl+Shift+M said %r, not the mode 'Letters'" % said)
    finally:
        program.close()

    program = rig.Program(program_path, "--say-typed", "off")
    try:
        heard = len(log.announcements())
        rig.chord("ADE")
        said = heard_after(log, lambda: rig.chord("BE"), "the Shift chord's announcement")
        if log.announcements()[heard:] != ["Letters, Shift"]:
            failures.append("with --say-typed off the program said %r" % log.announcements()[heard:])
    finally:
        program.close()
    return failures


if __name__ == "__main__":
    rig.run(test)
