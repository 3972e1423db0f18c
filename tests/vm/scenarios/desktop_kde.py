"""KDE Plasma 5.27 on Wayland: KWin on the guest's DRM display in a logind
session, the layouts de,us in kxkbrc, kded and plasmashell with its tray;
the scenarios are desktop_scenarios.py's. A switch of layout is
org.kde.keyboard's setLayout, as Plasma's layout indicator calls it."""
import desktop_guest
import desktop_scenarios
import desktop_tools

GUEST_CLASS = desktop_guest.DesktopGuest
MODULES = ["uinput"]


def check_host():
    desktop_tools.check_host("KDE")


SCENARIOS = desktop_scenarios.scenarios("KDE")
