#!/usr/bin/python3
# A GTK 4 entry as a receiver of typed text: writes the entry's whole text
# to TEXTFILE (replacing it) soon after it changes, and "focus" to LOGFILE
# once the entry has the keyboard focus. The text is written from an idle
# moment, at most every 50 ms, so that writing it never slows the entry.
#
#   gtk4_entry.py TEXTFILE LOGFILE
import os
import sys

import gi

gi.require_version("Gtk", "4.0")
from gi.repository import GLib, Gtk  # noqa: E402

text_path, log_path = sys.argv[1], sys.argv[2]


pending = False


def write_text(entry):
    global pending
    pending = False
    with open(text_path + ".new", "w", encoding="utf-8") as out:
        out.write(entry.get_text())
    # Whole or not at all: a reader never sees half a text.
    os.replace(text_path + ".new", text_path)
    return GLib.SOURCE_REMOVE


def changed(entry):
    global pending
    if not pending:
        pending = True
        GLib.timeout_add(50, write_text, entry, priority=GLib.PRIORITY_LOW)


def say_focus(controller):
    with open(log_path, "a", encoding="utf-8") as log:
        log.write("focus\n")


def activate(app):
    window = Gtk.ApplicationWindow(application=app, title="drev-test-gtk4-entry")
    entry = Gtk.Entry()
    entry.connect("changed", changed)
    focus = Gtk.EventControllerFocus()
    focus.connect("enter", say_focus)
    entry.add_controller(focus)
    window.set_child(entry)
    window.present()
    entry.grab_focus()


app = Gtk.Application(application_id=None)
app.connect("activate", activate)
sys.exit(app.run([sys.argv[0]]))
