"""GNOME Shell 43 on Wayland as a default install runs it: a logind session
on the guest's DRM display, IBus started by the Shell between the
compositor and every GTK application, the input sources de and us, the
AppIndicator extension; the scenarios are desktop_scenarios.py's. A switch
of input source is Super+Space on the PS/2 keyboard."""
import desktop_guest
import desktop_scenarios
import desktop_tools

GUEST_CLASS = desktop_guest.DesktopGuest
MODULES = ["uinput"]


def check_host():
    desktop_tools.check_host("GNOME")


SCENARIOS = desktop_scenarios.scenarios("GNOME")
