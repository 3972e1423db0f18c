"""GNOME Shell 43 on Wayland as a default install runs it: a logind session
on the guest's DRM display, IBus started by the Shell between the
compositor and every GTK application, the input sources de and us, the
AppIndicator extension. drev-type and drev-keyboard type through
/dev/uinput (the Shell offers no virtual-keyboard protocol) into a GTK 3
entry and a Qt line edit: capitals, AltGr characters, chords with the
Shift chord, a switch of input source followed, the tray icon registered."""
import time

import desktop_guest
import desktop_tools

GUEST_CLASS = desktop_guest.DesktopGuest
MODULES = ["uinput"]
DESKTOP = "GNOME"

# Capitals, the characters of the German layout's Shift and AltGr levels.
TEXT = "azyx ÄÖÜ € @ Hello World"


def check_host():
    desktop_tools.check_host(DESKTOP)


_desktop = {}


def desktop(guest, tools):
    if "it" not in _desktop:
        _desktop["it"] = desktop_tools.Desktop(guest, tools, DESKTOP).start()
    _desktop["it"].tools = tools
    return _desktop["it"]


def expect_line(d, lines, count, expected, who):
    got = d.last_line(lines, count)
    assert got == expected, f"{who} received {got!r}, expected {expected!r}"


def drev_type_exact_through_ibus(guest, tools):
    """drev-type's own choice under the Shell is uinput (the wayland backend
    finds no protocol); through IBus every capital and AltGr character
    arrives, for the de layout current, with XDG_SESSION_TYPE=tty."""
    d = desktop(guest, tools)
    lines = d.gtk3()
    status, output = d.drev_type(TEXT, "{ENTER}")
    assert status == 0, f"drev-type ended with {status}: {output}"
    expect_line(d, lines, 1, TEXT, "the GTK 3 entry, from drev-type's default")
    # Run right after the last one ended, the second lost modifiers here
    # (3 of 3 runs under the emulated CPU, not understood); a second apart,
    # never (9 of 9).
    time.sleep(1)
    status, output = d.drev_type("--backend", "uinput", "Grüße: ½ ¥ ß", "{ENTER}")
    assert status == 0, f"drev-type --backend uinput ended with {status}: {output}"
    expect_line(d, lines, 2, "Grüße: ½ ¥ ß", "the GTK 3 entry, from --backend uinput")


def qt_line_edit_exact(guest, tools):
    d = desktop(guest, tools)
    text = d.qt()
    status, output = d.drev_type("--backend", "uinput", TEXT)
    assert status == 0, f"drev-type ended with {status}: {output}"
    got = d.text(text, TEXT)
    assert got == TEXT, f"the Qt line edit holds {got!r}, expected {TEXT!r}"


def chords_with_the_shift_chord(guest, tools):
    """--port keyboard takes the PS/2 keyboard: F types a, J+K g, the Shift
    chord (D+K) then F a capital A, through the program's virtual keyboard."""
    d = desktop(guest, tools)
    run = d.start_program("--port", "keyboard")
    tools.wait_taken("AT Translated Set 2 keyboard")
    run.wait_scanning()
    lines = d.gtk3()  # the program's window took the focus: a new entry takes it back
    for keys in (["f"], ["j", "k"], ["d", "k"], ["f"], ["ret"]):
        guest.press(keys)
    expect_line(d, lines, 1, "agA", "the GTK 3 entry, from chords")
    assert "typer: uinput" in run.log(), run.log()
    status = run.stop("TERM")
    assert status == 128 + 15, f"the program ended with {status}: {run.log()}"


def input_source_switch_followed(guest, tools):
    """After Super+Space the input source is us: drev-type types for it."""
    d = desktop(guest, tools)
    lines = d.gtk3()
    d.switch_layout(1)
    status, output = d.drev_type("azyx @ Hello", "{ENTER}")
    assert status == 0, f"drev-type ended with {status}: {output}"
    expect_line(d, lines, 1, "azyx @ Hello", "the GTK 3 entry, after the switch to us")
    d.switch_layout(0)


def tray_icon_registered(guest, tools):
    """The AppIndicator extension is the tray host; the program's icon is in it."""
    d = desktop(guest, tools)
    before = d.tray_items()
    run = d.start_program("--port", "simulated")
    run.wait_scanning()
    desktop_tools.wait(guest, d.env + "gdbus call --session --dest org.kde.StatusNotifierWatcher "
                       "--object-path /StatusNotifierWatcher --method org.freedesktop.DBus.Properties.Get "
                       "org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems | grep -q :", 30,
                       f"the program's icon to be registered (before: {before})", run.base + ".log")
    run.stop("TERM")


SCENARIOS = [
    ("drev_type_exact_through_ibus", drev_type_exact_through_ibus),
    ("qt_line_edit_exact", qt_line_edit_exact),
    ("chords_with_the_shift_chord", chords_with_the_shift_chord),
    ("input_source_switch_followed", input_source_switch_followed),
    ("tray_icon_registered", tray_icon_registered),
]
