#!/usr/bin/python3
# A stand-in for KWin's list of the input devices it has taken, on a
# private bus: owns the name org.kde.KWin and answers devicesSysNames with
# the event nodes given, as KWin lists those its input library opened.
#   fake_kwin_input_devices.py BUS_ADDRESS [EVENT_NODE...]
# Prints "ready" once the name is owned.
import sys

from gi.repository import GLib

import fake_bus_service

address, nodes = sys.argv[1], sys.argv[2:]


def get_property(connection, sender, path, interface_name, name):
    return GLib.Variant("as", nodes)


fake_bus_service.serve(address, "org.kde.KWin", "/org/kde/KWin/InputDevice",
                       '<node><interface name="org.kde.KWin.InputDeviceManager">'
                       '<property name="devicesSysNames" type="as" access="read"/>'
                       "</interface></node>", get_property=get_property)
