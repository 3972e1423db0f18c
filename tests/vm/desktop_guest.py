"""A QEMU guest with systemd as its first process, for real desktops.

As vm.Guest, on the host's own files with the source and build trees
shared at their own paths, driven through the same agent and QMP; here
systemd starts udev, the system bus and logind, a display (bochs-display,
a DRM device) and a text console to log in on. The agent
runs as a service (drev-agent); `Session.start` writes a desktop's start
script and starts it as a logind session on tty8 (drev-session), as a
display manager would.
"""
import os
import shutil

import vm

HERE = os.path.dirname(os.path.realpath(__file__))

UNITS = {
    "drev-desktop.target": """[Unit]
Description=DREV Keyboard's test desktop
Requires=basic.target
Wants=drev-agent.service systemd-logind.service dbus.service
After=basic.target
AllowIsolate=yes
""",
    "drev-agent.service": """[Unit]
Description=DREV Keyboard's test agent
After=basic.target
[Service]
ExecStart=/usr/bin/python3 {agent}
""",
    # As a display manager starts a desktop: a logind session of its own on
    # a VT of its own, which is in front.
    "drev-session.service": """[Unit]
Description=DREV Keyboard's test desktop session
After=systemd-logind.service dbus.service systemd-user-sessions.service
Wants=systemd-logind.service dbus.service
[Service]
User=root
PAMName=login
TTYPath=/dev/tty8
TTYReset=yes
TTYVHangup=yes
StandardInput=tty-fail
StandardOutput=file:/run/drev-session.log
StandardError=inherit
UtmpIdentifier=tty8
UtmpMode=user
ExecStartPre=/bin/busybox chvt 8
ExecStart=/bin/sh /run/drev-session.sh
""",
}


def unit_word(text):
    """`text` as one word of a unit file's command line (blanks and all)."""
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("%", "%%").replace("$", "$$")
    return f'"{escaped}"'


def initramfs_files(cache):
    """What the systemd guest's init needs besides the test guest's."""
    agent = unit_word(os.path.join(HERE, "guest", "agent.py"))
    return {"desktop.env": f"KERNEL_CACHE='{cache}'\n",
            **{f"units/{name}": text.replace("{agent}", agent) for name, text in UNITS.items()}}


def check_desktop(programs):
    """Skips (vm.Unavailable) when the desktop is not installed."""
    for program in programs:
        if not shutil.which(program):
            raise vm.Unavailable(f"{program} is not installed: run scripts/install-deps.sh --desktops")


class DesktopGuest(vm.Guest):
    """One boot with systemd, a DRM display and the PS/2 keyboard."""

    def __init__(self, boot_timeout=300, shares=()):
        super().__init__(boot_timeout=boot_timeout, shares=shares)

    def _qemu_command(self, qmp_path, agent_path):
        initramfs = vm.make_initramfs(self.dir, self.modules_dir, self.shares, "init-systemd",
                                      initramfs_files(self.cache))
        return self._base_command(initramfs, qmp_path, agent_path, "3072", "4",
                                  "console=ttyS0 panic=-1 rdinit=/init loglevel=4 systemd.show_status=0") + [
            "-device", "bochs-display"]
