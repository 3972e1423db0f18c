#!/usr/bin/python3
# A stand-in for systemd-localed on a private bus: owns the name
# org.freedesktop.locale1 and answers its X11 keyboard properties.
#   fake_localed.py BUS_ADDRESS LAYOUT VARIANT MODEL OPTIONS
# Prints "ready" once the name is owned.
import sys

from gi.repository import Gio, GLib

address, layout, variant, model, options = sys.argv[1:6]
values = {"X11Layout": layout, "X11Variant": variant, "X11Model": model, "X11Options": options}
interface = Gio.DBusNodeInfo.new_for_xml(
    '<node><interface name="org.freedesktop.locale1">'
    + "".join(f'<property name="{name}" type="s" access="read"/>' for name in values)
    + "</interface></node>").interfaces[0]

bus = Gio.DBusConnection.new_for_address_sync(
    address,
    Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
    None, None)
bus.register_object("/org/freedesktop/locale1", interface, None,
                    lambda connection, sender, path, name, prop: GLib.Variant("s", values[prop]), None)
loop = GLib.MainLoop()


def owned(*_):
    print("ready", flush=True)


Gio.bus_own_name_on_connection(bus, "org.freedesktop.locale1", Gio.BusNameOwnerFlags.NONE, owned,
                               lambda *_: loop.quit())
loop.run()
