#!/usr/bin/python3
# A stand-in for GNOME Shell on a private bus: owns the name org.gnome.Shell
# and answers for its object's ShellVersion from its main loop, as the
# Shell does; each time it is asked it adds a line to ASKED_FILE first.
#   fake_gnome_shell.py BUS_ADDRESS ASKED_FILE
# Prints "ready" once the name is owned.
import sys

from gi.repository import Gio, GLib

address, asked = sys.argv[1], sys.argv[2]
interface = Gio.DBusNodeInfo.new_for_xml(
    '<node><interface name="org.gnome.Shell">'
    '<property name="ShellVersion" type="s" access="read"/>'
    "</interface></node>").interfaces[0]

bus = Gio.DBusConnection.new_for_address_sync(
    address,
    Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
    None, None)


def get_property(connection, sender, path, interface_name, name):
    with open(asked, "a") as f:
        f.write(name + "\n")
    return GLib.Variant("s", "43.9")


bus.register_object("/org/gnome/Shell", interface, None, get_property, None)
loop = GLib.MainLoop()
Gio.bus_own_name_on_connection(bus, "org.gnome.Shell", Gio.BusNameOwnerFlags.NONE,
                               lambda *_: print("ready", flush=True), lambda *_: loop.quit())
loop.run()
