"""GNOME Shell 43 on Wayland installed without IBus (the Shell finds no
ibus-daemon to start): the keys go from the compositor to the applications
directly, and the typer waits for nothing. The scenarios are
desktop_scenarios.py's, but for the switch of input source: without IBus
GNOME tells no other program which source is current (the Shell writes
mru-sources only while IBus runs; no setting, bus interface or Wayland
client that lacks the focus is told), so a switch is not followed there."""
import desktop_guest
import desktop_scenarios
import desktop_tools

GUEST_CLASS = desktop_guest.DesktopGuest
MODULES = ["uinput"]


def check_host():
    desktop_tools.check_host("GNOME")


SCENARIOS = [(name, run) for name, run in desktop_scenarios.scenarios("GNOME", ibus=False)
             if name != "layout_switch_followed"]
