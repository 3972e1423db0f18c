#!/usr/bin/python3
# A stand-in for KDE Plasma's keyboard layouts on a private bus: owns the
# name org.kde.keyboard and answers getLayout; setLayout switches and says
# layoutChanged, as KWin does.
#   fake_kde_keyboard.py BUS_ADDRESS CURRENT
# Prints "ready" once the name is owned.
import sys

from gi.repository import GLib

import fake_bus_service

address, current = sys.argv[1], int(sys.argv[2])


def call(connection, sender, path, interface_name, method, parameters, invocation):
    global current
    if method == "getLayout":
        invocation.return_value(GLib.Variant("(u)", (current,)))
        return
    current = parameters.unpack()[0]
    invocation.return_value(GLib.Variant("(b)", (True,)))
    connection.emit_signal(None, path, interface_name, "layoutChanged", GLib.Variant("(u)", (current,)))


fake_bus_service.serve(address, "org.kde.keyboard", "/Layouts",
                       '<node><interface name="org.kde.KeyboardLayouts">'
                       '<method name="getLayout"><arg type="u" direction="out"/></method>'
                       '<method name="setLayout"><arg type="u" direction="in"/><arg type="b" direction="out"/></method>'
                       '<signal name="layoutChanged"><arg type="u"/></signal>'
                       "</interface></node>", method_call=call)
