"""A QEMU guest with systemd as its first process, for real desktops.

As vm.Guest, on the host's own files, driven through the same agent and
QMP; here systemd starts udev, the system bus and logind, a display
(bochs-display, a DRM device) and a text console to log in on. The agent
runs as a service (drev-agent); `Session.start` writes a desktop's start
script and starts it as a logind session on tty8 (drev-session), as a
display manager would.
"""
import glob
import os
import shutil
import subprocess

import vm

HERE = os.path.dirname(os.path.abspath(__file__))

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


def make_initramfs(directory, modules_dir, cache):
    root = os.path.join(directory, "initramfs")
    for d in ("bin", "modules", "units", "proc", "sys", "dev", "lower", "rw", "newroot"):
        os.makedirs(os.path.join(root, d))
    shutil.copy("/bin/busybox", os.path.join(root, "bin", "busybox"))
    shutil.copy(os.path.join(HERE, "guest", "init-systemd"), os.path.join(root, "init"))
    os.chmod(os.path.join(root, "init"), 0o755)
    for name in vm.BOOT_MODULES:
        found = glob.glob(os.path.join(modules_dir, "kernel", "**", name + ".ko"), recursive=True)
        if not found:
            raise vm.Unavailable(f"module {name} missing in {modules_dir}")
        shutil.copy(found[0], os.path.join(root, "modules", name + ".ko"))
    with open(os.path.join(root, "modules.order"), "w") as f:
        f.write("\n".join(vm.BOOT_MODULES) + "\n")
    with open(os.path.join(root, "desktop.env"), "w") as f:
        f.write(f"KERNEL_CACHE='{cache}'\n")
    agent = os.path.join(HERE, "guest", "agent.py")
    for name, text in UNITS.items():
        with open(os.path.join(root, "units", name), "w") as f:
            f.write(text.replace("{agent}", agent))
    image = os.path.join(directory, "initramfs.cpio")
    with open(image, "wb") as out:
        files = subprocess.run(["find", "."], cwd=root, check=True, capture_output=True).stdout
        subprocess.run(["cpio", "-o", "-H", "newc", "--quiet"], cwd=root, input=files, stdout=out, check=True)
    return image


def check_desktop(programs):
    """Skips (vm.Unavailable) when the desktop is not installed."""
    for program in programs:
        if not shutil.which(program):
            raise vm.Unavailable(f"{program} is not installed: run scripts/install-deps.sh --desktops")


class DesktopGuest(vm.Guest):
    """One boot with systemd, a DRM display and the PS/2 keyboard."""

    def __init__(self, boot_timeout=300):
        super().__init__(boot_timeout=boot_timeout)

    def _qemu_command(self, qmp_path, agent_path):
        initramfs = make_initramfs(self.dir, self.modules_dir, self.cache)
        return self._base_command(initramfs, qmp_path, agent_path, "3072", "4",
                                  "console=ttyS0 panic=-1 rdinit=/init loglevel=4 systemd.show_status=0") + [
            "-device", "bochs-display"]
