#!/usr/bin/python3
# A stand-in for systemd-logind on a private bus: owns the name
# org.freedesktop.login1, puts every process in one session, and answers
# that session's Active property. A test switches users by calling
# SetActive(b) on the session's test interface; the change is announced
# as logind does, with PropertiesChanged.
#   fake_logind.py BUS_ADDRESS
# Prints "ready" once the name is owned.
import sys

from gi.repository import Gio, GLib

address = sys.argv[1]
SESSION = "/org/freedesktop/login1/session/_31"
state = {"active": True}

manager = Gio.DBusNodeInfo.new_for_xml(
    '<node><interface name="org.freedesktop.login1.Manager">'
    '<method name="GetSessionByPID"><arg type="u" direction="in"/><arg type="o" direction="out"/></method>'
    '<method name="GetSession"><arg type="s" direction="in"/><arg type="o" direction="out"/></method>'
    "</interface></node>").interfaces[0]
session = Gio.DBusNodeInfo.new_for_xml(
    '<node><interface name="org.freedesktop.login1.Session">'
    '<property name="Active" type="b" access="read"/></interface>'
    '<interface name="io.github.drevkeyboard.Test">'
    '<method name="SetActive"><arg type="b" direction="in"/></method></interface></node>')

bus = Gio.DBusConnection.new_for_address_sync(
    address,
    Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
    None, None)


def manager_call(connection, sender, path, interface, method, arguments, invocation):
    invocation.return_value(GLib.Variant("(o)", (SESSION,)))


def session_call(connection, sender, path, interface, method, arguments, invocation):
    state["active"] = arguments.unpack()[0]
    connection.emit_signal(None, SESSION, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                           GLib.Variant("(sa{sv}as)", ("org.freedesktop.login1.Session",
                                                       {"Active": GLib.Variant("b", state["active"])}, [])))
    invocation.return_value(None)


bus.register_object("/org/freedesktop/login1", manager, manager_call, None, None)
bus.register_object(SESSION, session.interfaces[0], None,
                    lambda connection, sender, path, interface, prop: GLib.Variant("b", state["active"]), None)
bus.register_object(SESSION, session.interfaces[1], session_call, None, None)
loop = GLib.MainLoop()


def owned(*_):
    print("ready", flush=True)


Gio.bus_own_name_on_connection(bus, "org.freedesktop.login1", Gio.BusNameOwnerFlags.NONE, owned,
                               lambda *_: loop.quit())
loop.run()
