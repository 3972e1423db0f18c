#!/usr/bin/python3
# A stand-in for GNOME Shell on a private bus: owns the name org.gnome.Shell
# and answers for its object's ShellVersion from its main loop, as the
# Shell does; each time it is asked it adds a line to ASKED_FILE first.
#   fake_gnome_shell.py BUS_ADDRESS ASKED_FILE
# Prints "ready" once the name is owned.
import sys

from gi.repository import GLib

import fake_bus_service

address, asked = sys.argv[1], sys.argv[2]


def get_property(connection, sender, path, interface_name, name):
    with open(asked, "a") as f:
        f.write(name + "\n")
    return GLib.Variant("s", "43.9")


fake_bus_service.serve(address, "org.gnome.Shell", "/org/gnome/Shell",
                       '<node><interface name="org.gnome.Shell">'
                       '<property name="ShellVersion" type="s" access="read"/>'
                       "</interface></node>", get_property=get_property)
