"""The tray control as a StatusNotifierItem: on a private session bus, a
stand-in StatusNotifierWatcher (with a host registered, as a desktop's
panel has it) hears drev-keyboard register its item; the item's tooltip says
whether the chord keys are on, its menu (com.canonical.dbusmenu) has the
entries, "Chord keys on" switches the chord keys off and on, "Settings"
opens the settings window and "Quit" ends the program in order.

Run under tools/with-private-display.sh and dbus-run-session, with Debian's
/usr/bin/python3:  tray_dbus_test.py PROGRAM
"""
import os
import subprocess
import sys
import tempfile
import time

from gi.repository import Gio, GLib

TIMEOUT = 30

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""


class Failure(Exception):
    pass


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(condition, what):
    end = time.monotonic() + TIMEOUT
    while time.monotonic() < end:
        pump()
        result = condition()
        if result:
            return result
        time.sleep(0.01)
    raise Failure("timed out waiting for " + what)


class Watcher:
    """Owns org.kde.StatusNotifierWatcher and keeps what registers."""

    def __init__(self, bus, host=True):
        self.items = []
        self.bus = bus
        self.host = host
        node = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)
        bus.register_object("/StatusNotifierWatcher", node.interfaces[0], self.call, self.get, None)
        self.owned = False
        Gio.bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE,
                                       lambda *a: setattr(self, "owned", True), None)

    def call(self, bus, sender, path, interface, method, parameters, invocation):
        if method == "RegisterStatusNotifierItem":
            service = parameters.unpack()[0]
            # An item may give its object path only; the sender is the service.
            self.items.append((sender, service if service.startswith("/") else "/StatusNotifierItem"))
        invocation.return_value(None)

    def get(self, bus, sender, path, interface, name):
        return {
            "RegisteredStatusNotifierItems": GLib.Variant("as", [s for s, _ in self.items]),
            "IsStatusNotifierHostRegistered": GLib.Variant("b", self.host),
            "ProtocolVersion": GLib.Variant("i", 0),
        }[name]


    def register_host(self):
        """A panel that shows the items comes to the watcher."""
        self.host = True
        self.bus.emit_signal(None, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                             "StatusNotifierHostRegistered", None)


def get_property(bus, service, path, interface, name):
    reply = bus.call_sync(service, path, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", (interface, name)), None, Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


def tooltip(bus, item):
    # (icon name, icon pixmaps, title, text): Qt puts the tooltip in the title.
    _, _, title, text = get_property(bus, item[0], item[1], "org.kde.StatusNotifierItem", "ToolTip")
    return title + " " + text


def menu_entries(bus, item):
    menu = get_property(bus, item[0], item[1], "org.kde.StatusNotifierItem", "Menu")
    reply = bus.call_sync(item[0], menu, "com.canonical.dbusmenu", "GetLayout",
                          GLib.Variant("(iias)", (0, -1, [])), None, Gio.DBusCallFlags.NONE, 5000, None)
    _, (_, _, children) = reply.unpack()
    entries = {}
    for child_id, properties, _ in children:
        if properties.get("type") != "separator":
            entries[properties.get("label", "").replace("&", "")] = (child_id, properties)
    return menu, entries


def click(bus, item, menu, entry_id):
    bus.call_sync(item[0], menu, "com.canonical.dbusmenu", "Event",
                  GLib.Variant("(isvu)", (entry_id, "clicked", GLib.Variant("i", 0), 0)),
                  None, Gio.DBusCallFlags.NONE, 5000, None)


def said(errors):
    errors.seek(0)
    return errors.read()


def main():
    # The tray before the program; or (later) the program first, the tray
    # at login only after it: the watcher's name, or its host, comes later.
    program, order = sys.argv[1], (sys.argv[2] if len(sys.argv) > 2 else "tray-first")
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    watcher = None
    if order != "watcher-later":
        watcher = Watcher(bus, host=order != "host-later")
        wait_for(lambda: watcher.owned, "the watcher's name")
    with tempfile.TemporaryDirectory() as config, tempfile.TemporaryFile("w+") as errors:
        run = subprocess.Popen([program, "--port", "simulated"], stderr=errors,
                               env=dict(os.environ, XDG_CONFIG_HOME=config))
        try:
            if order != "tray-first":
                wait_for(lambda: "drev-keyboard: notice: no tray on this desktop yet" in said(errors),
                         "the line that says there is no tray")
                time.sleep(0.5)  # the program runs on without one
                if watcher is None:
                    watcher = Watcher(bus)
                    wait_for(lambda: watcher.owned, "the watcher's name")
                else:
                    if watcher.items:
                        raise Failure("an item registered while the watcher had no host")
                    watcher.register_host()
            elif "notice: no tray" in said(errors):
                raise Failure("a tray that is there was said to be missing: " + said(errors))
            item = wait_for(lambda: watcher.items and watcher.items[0], "the item to register")
            wait_for(lambda: "chord keys on" in tooltip(bus, item), "the tooltip to say the chord keys are on")
            menu, entries = menu_entries(bus, item)
            for wanted in ("Chord keys on", "Show the windows", "Settings", "Quit"):
                if wanted not in entries:
                    raise Failure("the menu lacks %r: %s" % (wanted, sorted(entries)))
            toggle_id, toggle = entries["Chord keys on"]
            if toggle.get("toggle-type") != "checkmark" or toggle.get("toggle-state") != 1:
                raise Failure("the chord keys entry is not a ticked check mark: %s" % toggle)
            click(bus, item, menu, toggle_id)
            wait_for(lambda: "chord keys off" in tooltip(bus, item), "the tooltip to say the chord keys are off")
            wait_for(lambda: menu_entries(bus, item)[1].get("Chord keys off", (0, {}))[1].get("toggle-state") == 0,
                     "the check mark to go, the entry to say the chord keys are off")
            click(bus, item, menu, toggle_id)
            wait_for(lambda: "chord keys on" in tooltip(bus, item), "the chord keys to come back on")
            click(bus, item, menu, entries["Settings"][0])
            wait_for(lambda: subprocess.run(["xdotool", "search", "--name", "^DREV Keyboard settings$"],
                                            capture_output=True).returncode == 0, "the settings window to open")
            click(bus, item, menu, entries["Quit"][0])
            end = time.monotonic() + TIMEOUT
            while run.poll() is None and time.monotonic() < end:
                pump()
                time.sleep(0.01)
            if run.returncode != 0:
                raise Failure("Quit did not end the program with status 0: %s" % run.returncode)
        finally:
            if run.poll() is None:
                run.kill()
                run.wait()
            output = said(errors)
        complaints = [line for line in output.splitlines() if not line.startswith("drev-keyboard: ")]
        if complaints:
            raise Failure("Qt complained: %s" % complaints)
    print("PASS")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
