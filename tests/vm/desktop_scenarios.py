"""The scenarios the desktop groups run (scenarios/desktop_gnome.py,
desktop_gnome_without_ibus.py, desktop_kde.py), on the desktop the group
names. drev-type and drev-keyboard type through /dev/uinput (neither
desktop offers other programs the virtual-keyboard protocol) into a GTK 3
entry and a Qt line edit: capitals, AltGr characters, a long text, a
character the layout lacks refused whole, chords with the Shift chord, a switch of layout
followed by drev-type and by a running drev-keyboard, the tray icon
registered."""
import desktop_tools

# Capitals, the characters of the German layout's Shift and AltGr levels.
TEXT = "azyx ÄÖÜ € @ Hello World"
PS2 = "AT Translated Set 2 keyboard"
# 100 characters, 20 of them capitals after runs of small letters: where
# IBus takes the keys, its queue grows over such a text.
LONG = "The Quick Brown Fox Jumps Over The Lazy Dog While Five Boxing Wizards Jump Quickly And Pack My Box O"
# Chords (PC keys F D S = A B C, J K L = D E F) and what they type.
Y, Z, G, F = ["d", "j", "l"], ["s", "j", "l"], ["j", "k"], ["f"]
SHIFT_CHORD = ["d", "k"]  # B+E


def expect_line(d, lines, count, expected, who):
    got = d.last_line(lines, count)
    assert got == expected, f"{who} received {got!r}, expected {expected!r}"


def typed(d, *arguments):
    status, output = d.drev_type(*arguments)
    assert status == 0, f"drev-type {' '.join(arguments)} ended with {status}: {output}"


def scenarios(name, ibus=True):
    started = {}

    def desktop(guest, tools):
        if "it" not in started:
            started["it"] = desktop_tools.Desktop(guest, tools, name, ibus=ibus).start()
        started["it"].tools = tools
        return started["it"]

    def drev_type_exact(guest, tools):
        """drev-type's own choice is uinput (the wayland backend finds no
        protocol); every capital and AltGr character arrives, for the de
        layout current, with XDG_SESSION_TYPE=tty as the session has it."""
        d = desktop(guest, tools)
        lines = d.gtk3()
        typed(d, TEXT, "{ENTER}")
        expect_line(d, lines, 1, TEXT, "the GTK 3 entry, from drev-type's default")
        d.wait_keyboards_let_go()
        typed(d, "--backend", "uinput", "Grüße: ½ ¥ ß", "{ENTER}")
        expect_line(d, lines, 2, "Grüße: ½ ¥ ß", "the GTK 3 entry, from --backend uinput")

    def lacking_character_refused_whole(guest, tools):
        """A character that neither the layout nor an input method can give
        here (GNOME's IBus Unicode entry would take every key after it; KDE
        runs no input method) refuses the key-string in one line, and nothing
        of it arrives."""
        d = desktop(guest, tools)
        lines = d.gtk3()
        status, output = d.drev_type("--backend", "uinput", "a✓b")
        assert status == 1 and output.count("\n") == 1 and "cannot type" in output, \
            f"drev-type ended with {status}: {output!r}"
        d.wait_keyboards_let_go()
        typed(d, "ok", "{ENTER}")
        expect_line(d, lines, 1, "ok", "the GTK 3 entry, after the refused key-string")

    def long_text_exact(guest, tools):
        """A long text keeps every capital and every small letter between
        them, late in the text as early."""
        d = desktop(guest, tools)
        lines = d.gtk3()
        typed(d, "--backend", "uinput", LONG, "{ENTER}")
        expect_line(d, lines, 1, LONG, "the GTK 3 entry, from a long text")

    def qt_line_edit_exact(guest, tools):
        d = desktop(guest, tools)
        text = d.qt()
        typed(d, "--backend", "uinput", TEXT)
        got = d.text(text, TEXT)
        assert got == TEXT, f"the Qt line edit holds {got!r}, expected {TEXT!r}"

    def start_chords(d, tools):
        run = d.start_program("--port", "keyboard")
        tools.wait_taken(PS2)
        run.wait_scanning()
        assert "typer: uinput" in run.log(), run.log()
        return run, d.gtk3()  # the program's window took the focus: a new entry takes it back

    def chords_with_the_shift_chord(guest, tools):
        """--port keyboard takes the PS/2 keyboard: F types a, J+K g, the
        Shift chord then F a capital A, through the program's virtual keyboard."""
        d = desktop(guest, tools)
        run, lines = start_chords(d, tools)
        for keys in (F, G, SHIFT_CHORD, F, ["ret"]):
            guest.press(keys)
        expect_line(d, lines, 1, "agA", "the GTK 3 entry, from chords")
        status = run.stop("TERM")
        assert status == 128 + 15, f"the program ended with {status}: {run.log()}"

    def layout_switch_followed(guest, tools):
        """After the desktop's switch to us, drev-type types for us, and a
        drev-keyboard that runs across the switch does too (y and z change
        places between de and us); and back."""
        d = desktop(guest, tools)
        lines = d.gtk3()
        d.switch_layout(1)
        typed(d, "azyx @ Hello", "{ENTER}")
        expect_line(d, lines, 1, "azyx @ Hello", "the GTK 3 entry, from drev-type after the switch to us")
        d.switch_layout(0)
        tools.end_all()

        run, lines = start_chords(d, tools)
        for keys in (Y, Z, ["ret"]):
            guest.press(keys)
        expect_line(d, lines, 1, "yz", "the GTK 3 entry, from chords before the switch")
        d.switch_layout(1)
        for keys in (Y, Z, ["ret"]):
            guest.press(keys)
        expect_line(d, lines, 2, "yz", "the GTK 3 entry, from chords after the switch to us")
        d.switch_layout(0)
        run.stop("TERM")

    def tray_icon_registered(guest, tools):
        """The desktop's tray host (GNOME's AppIndicator extension, Plasma's
        panel) has the program's icon."""
        d = desktop(guest, tools)
        before = d.tray_items()
        run = d.start_program("--port", "simulated")
        run.wait_scanning()
        desktop_tools.wait(guest, d.env + "gdbus call --session --dest org.kde.StatusNotifierWatcher "
                           "--object-path /StatusNotifierWatcher --method org.freedesktop.DBus.Properties.Get "
                           "org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems | grep -q :", 30,
                           f"the program's icon to be registered (before: {before})", run.base + ".log")
        run.stop("TERM")

    return [(f.__name__, f) for f in (drev_type_exact, long_text_exact, lacking_character_refused_whole,
                                      qt_line_edit_exact,
                                      chords_with_the_shift_chord,
                                      layout_switch_followed, tray_icon_registered)]
