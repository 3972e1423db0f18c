#!/usr/bin/python3
# A stand-in for KDE Plasma's keyboard layouts on a private bus: owns the
# name org.kde.keyboard and answers getLayout; setLayout switches and says
# layoutChanged, as KWin does.
#   fake_kde_keyboard.py BUS_ADDRESS CURRENT
# Prints "ready" once the name is owned.
import sys

from gi.repository import Gio, GLib

address, current = sys.argv[1], int(sys.argv[2])
interface = Gio.DBusNodeInfo.new_for_xml(
    '<node><interface name="org.kde.KeyboardLayouts">'
    '<method name="getLayout"><arg type="u" direction="out"/></method>'
    '<method name="setLayout"><arg type="u" direction="in"/><arg type="b" direction="out"/></method>'
    '<signal name="layoutChanged"><arg type="u"/></signal>'
    "</interface></node>").interfaces[0]

bus = Gio.DBusConnection.new_for_address_sync(
    address,
    Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
    None, None)


def call(connection, sender, path, interface_name, method, parameters, invocation):
    global current
    if method == "getLayout":
        invocation.return_value(GLib.Variant("(u)", (current,)))
        return
    current = parameters.unpack()[0]
    invocation.return_value(GLib.Variant("(b)", (True,)))
    connection.emit_signal(None, path, interface_name, "layoutChanged", GLib.Variant("(u)", (current,)))


bus.register_object("/Layouts", interface, call, None, None)
loop = GLib.MainLoop()
Gio.bus_own_name_on_connection(bus, "org.kde.keyboard", Gio.BusNameOwnerFlags.NONE,
                               lambda *_: print("ready", flush=True), lambda *_: loop.quit())
loop.run()
