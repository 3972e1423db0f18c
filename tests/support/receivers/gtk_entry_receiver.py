#!/usr/bin/python3
"""A GTK text entry that receives typed lines, for the typing tests.

    gtk_entry_receiver.py 3|4 TITLE LINES-FILE

Opens a window titled TITLE with one entry (GTK 3 or GTK 4, on X11 or
Wayland, as GDK_BACKEND and the display say). Each time the window gains
the keyboard focus it appends "[focus]" to LINES-FILE; each Enter appends
the entry's text as one line and empties the entry.
"""
import sys

import gi

version = sys.argv[1]
gi.require_version("Gtk", version + ".0")
from gi.repository import GLib, Gtk  # noqa: E402

title, lines_path = sys.argv[2], sys.argv[3]


def append(line):
    with open(lines_path, "a", encoding="utf-8") as lines:
        lines.write(line + "\n")


def on_activate(entry):
    append(entry.get_text())
    entry.set_text("")


entry = Gtk.Entry()
entry.connect("activate", on_activate)
window = Gtk.Window(title=title)
if version == "3":
    window.add(entry)
    window.connect("focus-in-event", lambda *_: append("[focus]"))
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()
else:
    window.set_child(entry)
    window.connect("notify::is-active", lambda w, _: w.is_active() and append("[focus]"))
    loop = GLib.MainLoop()
    window.connect("close-request", lambda *_: loop.quit())
    window.present()
    loop.run()
