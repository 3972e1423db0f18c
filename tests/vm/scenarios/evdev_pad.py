"""`--port evdev:DEVICE` on the real kernel: a chord pad made in the guest
through uinput, taken by the program, its chords typed through the
program's own virtual keyboard; a pad another program holds, and one the
user may not read."""
import shlex

MODULES = ["uinput", "evdev"]

VIRTUAL = "DREV Keyboard"
BUTTONS = ["BTN_0", "BTN_1", "BTN_2", "BTN_3", "BTN_4", "BTN_5"]
F_KEYS = ["KEY_F13", "KEY_F14", "KEY_F15", "KEY_F16", "KEY_F17", "KEY_F18"]


class Pad:
    """A uinput device in the guest whose keys the scenario presses."""

    def __init__(self, guest, tools, name, keys):
        self.guest, self.name = guest, name
        self.fifo = f"/run/pad-{len(keys)}-{keys[0]}.in"
        guest.ok(f"rm -f {self.fifo}; mkfifo {self.fifo}")
        # A writer that keeps the pipe open between presses (read-write: no wait).
        tools.background(f"sleep 100000 1<> {self.fifo}", "/dev/null")
        log = self.fifo + ".log"
        tools.background(f"{tools.input_tool} pad {shlex.quote(name)} {' '.join(keys)} < {self.fifo}", log)
        guest.wait_until(f"grep -q /dev/input {log}", 20, "the pad to appear")
        self.path = guest.ok(f"head -n1 {log}").strip()

    def commands(self, action, keys):
        return "".join(f"echo {action} {key} > {self.fifo}; " for key in keys)

    def chord(self, keys):
        # Pressed, held and let go in one guest command: three round trips
        # to the guest of a loaded host held the chord long enough to repeat.
        self.guest.ok(self.commands("press", keys) + "sleep 0.1; " + self.commands("release", keys))


def tap(key):
    return [f"{key} 1", f"{key} 0"]


# The pad's keys pressed together (as A..F = 0..5) and what is typed.
CHORDS = [([0], tap("KEY_A")), ([0, 3], tap("KEY_UP")), ([3, 4, 5], tap("KEY_SPACE"))]


def typed_chords(keys, with_keys_option):
    def scenario(guest, tools):
        pad = Pad(guest, tools, "Test Chord Pad", keys)
        arguments = ["--port", "evdev:" + pad.path, "--typer", "uinput"]
        if with_keys_option:
            arguments += ["--keys", ",".join(keys)]
        run = tools.start(*arguments)
        # Without --keys, the pad's first six keys in code order, listed.
        run.wait_log(f"\"Test Chord Pad\", keys {' '.join(keys)} as A to F")
        run.wait_scanning()
        tools.wait_taken("Test Chord Pad")
        typed = tools.watch(VIRTUAL)
        for chord, expected in CHORDS:
            typed.mark()
            pad.chord([keys[i] for i in chord])
            typed.expect(expected)
        assert run.stop("TERM") == 128 + 15, run.log()
        assert not tools.taken("Test Chord Pad"), "the pad is still taken after the end"
    return scenario


def quick_chords(guest, tools):
    """Chords pressed and let go within a few milliseconds, long before the
    next poll tick: each is every key that was held, five times each."""
    pad = Pad(guest, tools, "Test Chord Pad", BUTTONS)
    run = tools.start("--port", "evdev:" + pad.path, "--keys", ",".join(BUTTONS), "--typer", "uinput")
    run.wait_scanning()
    tools.wait_taken("Test Chord Pad")
    typed = tools.watch(VIRTUAL)
    for chord, expected in (([3, 4], tap("KEY_G")), ([0, 1, 2], tap("KEY_BACKSPACE")), ([0, 3], tap("KEY_UP"))):
        keys = [BUTTONS[i] for i in chord]
        for _ in range(5):
            typed.mark()
            guest.ok("".join(f"echo press {key} > {pad.fifo}; " for key in keys) +
                     "".join(f"echo release {key} > {pad.fifo}; " for key in keys))
            typed.expect(expected)
    assert run.stop("TERM") == 128 + 15, run.log()


def pad_held_by_another_program(guest, tools):
    pad = Pad(guest, tools, "Test Chord Pad", BUTTONS)
    tools.background(f"{tools.input_tool} grab {pad.path}", "/run/grab.log")
    guest.wait_until("grep -q grabbed /run/grab.log", 20, "the other program to take the pad")
    status, output = tools.run("--port", "evdev:" + pad.path, "--keys", ",".join(BUTTONS), "--typer", "uinput")
    assert status != 0, output
    assert f"cannot take {pad.path}: Device or resource busy; another remapper" in output, output


def pad_not_readable_by_user(guest, tools):
    pad = Pad(guest, tools, "Test Chord Pad", BUTTONS)
    status, output = tools.run("--port", "evdev:" + pad.path, "--typer", "uinput", user="nobody")
    assert status != 0, output
    assert f"cannot open {pad.path}: Permission denied; give your login this one device" in output, output


SCENARIOS = [
    ("buttons_with_keys", typed_chords(BUTTONS, True)),
    ("buttons_without_keys", typed_chords(BUTTONS, False)),
    ("f13_to_f18_with_keys", typed_chords(F_KEYS, True)),
    ("f13_to_f18_without_keys", typed_chords(F_KEYS, False)),
    ("quick_chords", quick_chords),
    ("pad_held_by_another_program", pad_held_by_another_program),
    ("pad_not_readable_by_user", pad_not_readable_by_user),
]
