"""One object of a desktop service on a private bus, for the stand-ins
beside this file: connects to BUS_ADDRESS, registers the object, owns the
name, prints "ready" once it is owned, and answers from its main loop
until the bus goes."""
from gi.repository import Gio, GLib


def serve(address, name, path, interface_xml, method_call=None, get_property=None):
    interface = Gio.DBusNodeInfo.new_for_xml(interface_xml).interfaces[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    bus.register_object(path, interface, method_call, get_property, None)
    loop = GLib.MainLoop()
    Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: print("ready", flush=True), lambda *_: loop.quit())
    loop.run()
