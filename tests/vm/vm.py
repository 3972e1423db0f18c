"""A QEMU guest running Debian's stock kernel on the host's own files.

The host's root is the guest's, read-only over 9p under a tmpfs overlay, so
the guest runs the build tree's programs against the kernel's real input,
uinput and parallel-port drivers. The guest has tmpfs of its own on /tmp and
/run, so the source tree and the build tree are shared on their own, each at
its host path (read-only), wherever they are. The host drives it: shell
commands through the guest agent (guest/agent.py), keys through QMP `input-send-event` (each
down and up its own event, at the times the caller chooses), keyboards
plugged and unplugged with `device_add` / `device_del`.
"""
import base64
import contextlib
import glob
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.realpath(__file__))
SOURCE_TREE = os.path.dirname(os.path.dirname(HERE))

# Loaded by the initramfs, in this order (each after those it needs).
BOOT_MODULES = ["virtio_ring", "virtio", "virtio_pci_modern_dev", "virtio_pci_legacy_dev", "virtio_pci",
                "netfs", "fscache", "9pnet", "9pnet_virtio", "9p", "overlay", "virtio_console"]


class Unavailable(Exception):
    """What the guest needs is not on this machine (a reason to skip)."""


def read_kernel_env():
    values = {}
    with open(os.path.join(HERE, "kernel.env")) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                key, value = line.split("=", 1)
                values[key] = value
    return values


def kernel_paths():
    cache = read_kernel_env()["KERNEL_CACHE"]
    kernels = glob.glob(os.path.join(cache, "boot", "vmlinuz-*"))
    modules = glob.glob(os.path.join(cache, "lib", "modules", "*"))
    if not kernels or not modules:
        raise Unavailable(f"no kernel unpacked in {cache}: run scripts/install-deps.sh")
    return cache, kernels[0], modules[0]


def share_list(folders):
    """The folders to share, real paths, parents before what they hold and
    without a folder that a shared one holds already."""
    shared = []
    for folder in sorted({os.path.realpath(f) for f in folders}):
        if "\n" in folder:
            raise ValueError(f"cannot share a folder whose name has a line break: {folder!r}")
        if not any(folder == s or folder.startswith(s.rstrip("/") + "/") for s in shared):
            shared.append(folder)
    return shared


def make_initramfs(directory, modules_dir, shares, init="init", files=None):
    """The initramfs: busybox, the modules that mounting the host's root
    needs, the init `init` of guest/ with the script that mounts the shares
    (guest/mount-shares), the list of `shares` and `files` (its path in the
    image: its text)."""
    root = os.path.join(directory, "initramfs")
    for d in ("bin", "modules", "proc", "sys", "dev", "lower", "rw", "newroot"):
        os.makedirs(os.path.join(root, d))
    shutil.copy("/bin/busybox", os.path.join(root, "bin", "busybox"))
    shutil.copy(os.path.join(HERE, "guest", init), os.path.join(root, "init"))
    os.chmod(os.path.join(root, "init"), 0o755)
    shutil.copy(os.path.join(HERE, "guest", "mount-shares"), os.path.join(root, "mount-shares"))
    for name in BOOT_MODULES:
        found = glob.glob(os.path.join(modules_dir, "kernel", "**", name + ".ko"), recursive=True)
        if not found:
            raise Unavailable(f"module {name} missing in {modules_dir}")
        shutil.copy(found[0], os.path.join(root, "modules", name + ".ko"))
    # One line a share: its mount tag, a blank, its path (blanks and all).
    texts = {"modules.order": "\n".join(BOOT_MODULES) + "\n",
             "agent.path": os.path.join(HERE, "guest", "agent.py"),
             "shares": "".join(f"{tag} {path}\n" for tag, path in share_tags(shares)),
             **(files or {})}
    for name, text in texts.items():
        os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
        with open(os.path.join(root, name), "w") as f:
            f.write(text)
    image = os.path.join(directory, "initramfs.cpio")
    with open(image, "wb") as out:
        listed = subprocess.run(["find", "."], cwd=root, check=True, capture_output=True).stdout
        subprocess.run(["cpio", "-o", "-H", "newc", "--quiet"], cwd=root, input=listed, stdout=out, check=True)
    return image


def share_tags(shares):
    """(mount tag, path) of each share, as QEMU and the guest's init name it."""
    return [(f"share{i}", path) for i, path in enumerate(shares)]


def check_host():
    for tool in ("qemu-system-x86_64", "cpio"):
        if not shutil.which(tool):
            raise Unavailable(f"{tool} is not installed: run scripts/install-deps.sh")
    if not os.path.exists("/bin/busybox"):
        raise Unavailable("busybox-static is not installed: run scripts/install-deps.sh")
    return kernel_paths()


class Guest:
    """One boot of the test machine; use as a context manager."""

    # Hot-plugged keyboards, each bound to a display of its own so that keys
    # sent to that display reach it alone; keys sent to no display reach the
    # guest's PS/2 keyboard ("AT Translated Set 2 keyboard").
    SCREENS = {"usb": "screen-usb", "usb2": "screen-usb2", "virtio": "screen-virtio"}

    def __init__(self, boot_timeout=180, virtio_keyboard=False, shares=()):
        """`shares`: host folders the guest needs besides the source tree
        (the build tree), each seen in the guest at the same path."""
        self.virtio_keyboard = virtio_keyboard
        self.shares = share_list([SOURCE_TREE, *shares])
        self.cache, self.kernel, self.modules_dir = check_host()
        self.dir = tempfile.mkdtemp(prefix="drev-vm-")
        self.console_log = os.path.join(self.dir, "console.log")
        self.boot_timeout = boot_timeout
        self.process = None
        self.qmp = None
        self.agent = None
        self._agent_buffer = b""
        self._next_id = 0
        self._down = set()

    # --- boot and power-off -------------------------------------------------

    def __enter__(self):
        qmp_path = os.path.join(self.dir, "qmp.sock")
        agent_path = os.path.join(self.dir, "agent.sock")
        command = self._qemu_command(qmp_path, agent_path)
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                        stdout=open(os.path.join(self.dir, "qemu.log"), "wb"),
                                        stderr=subprocess.STDOUT)
        try:
            self.qmp = self._connect(qmp_path)
            self.qmp_file = self.qmp.makefile("rwb", buffering=0)
            self._qmp_read()  # greeting
            self.command("qmp_capabilities")
            self.agent = self._connect(agent_path)
            self._read_agent_line(self.boot_timeout)  # READY
        except BaseException as e:
            self.__exit__(type(e), e, None)
            raise
        return self

    def _base_command(self, initramfs, qmp_path, agent_path, memory, cpus, append):
        """What every guest's QEMU has: the kernel on the host's root, the
        shared trees, the serial console, QMP and the agent's channel."""
        command = [
            "qemu-system-x86_64", "-accel", "tcg,thread=multi", "-m", memory, "-smp", cpus,
            "-nodefaults", "-no-user-config", "-no-reboot", "-display", "none",
            "-kernel", self.kernel, "-initrd", initramfs,
            "-append", append,
            "-serial", "file:" + self.console_log,
            "-virtfs", "local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap",
            "-qmp", f"unix:{qmp_path},server=on,wait=off",
            "-device", "virtio-serial-pci",
            "-chardev", f"socket,id=agent,path={agent_path},server=on,wait=off",
            "-device", "virtserialport,chardev=agent,name=drev.agent",
        ]
        for tag, path in share_tags(self.shares):
            # In a QEMU option value a comma is written twice.
            command += ["-virtfs", f"local,path={path.replace(',', ',,')},mount_tag={tag},"
                                   "security_model=none,readonly=on,multidevs=remap"]
        return command

    def _qemu_command(self, qmp_path, agent_path):
        initramfs = make_initramfs(self.dir, self.modules_dir, self.shares)
        command = self._base_command(initramfs, qmp_path, agent_path, "1024", "2",
                                     "console=ttyS0 panic=-1 rdinit=/init loglevel=4")
        command += ["-device", "qemu-xhci,id=xhci", "-chardev", "null,id=pp0", "-device", "isa-parallel,chardev=pp0"]
        for screen in self.SCREENS.values():
            command += ["-device", f"bochs-display,id={screen}"]
        if self.virtio_keyboard:
            command += ["-device", "virtio-keyboard-pci,id=virtio,display=" + self.SCREENS["virtio"]]
        return command

    def __exit__(self, *exc):
        if self.process and self.process.poll() is None:
            with contextlib.suppress(Exception):
                self.command("quit")
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if exc and exc[0] is not None:
            print("--- guest console (last 40 lines) ---")
            print("\n".join(self.console().splitlines()[-40:]))
        shutil.rmtree(self.dir, ignore_errors=True)

    def console(self):
        with contextlib.suppress(OSError), open(self.console_log, errors="replace") as f:
            return f.read()
        return ""

    def _connect(self, path):
        deadline = time.monotonic() + 30
        while True:
            if self.process.poll() is not None:
                with open(os.path.join(self.dir, "qemu.log"), errors="replace") as f:
                    raise RuntimeError("qemu ended: " + f.read())
            try:
                s = socket.socket(socket.AF_UNIX)
                s.connect(path)
                return s
            except OSError:
                s.close()
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)

    # --- QMP -----------------------------------------------------------------

    def _qmp_read(self):
        while True:
            line = self.qmp_file.readline()
            if not line:
                raise RuntimeError("QMP closed")
            message = json.loads(line)
            if "event" not in message:
                return message

    def command(self, name, **arguments):
        self.qmp_file.write(json.dumps({"execute": name, "arguments": arguments}).encode() + b"\n")
        reply = self._qmp_read()
        if "error" in reply:
            raise RuntimeError(f"QMP {name}: {reply['error']['desc']}")
        return reply.get("return")

    def key(self, qcode, down, keyboard=None):
        """One key event (a QEMU qcode) on the PS/2 keyboard or a named one."""
        event = {"type": "key", "data": {"down": down, "key": {"type": "qcode", "data": qcode}}}
        arguments = {"events": [event]}
        if keyboard:
            arguments["device"] = self.SCREENS[keyboard]
        self.command("input-send-event", **arguments)
        (self._down.add if down else self._down.discard)((qcode, keyboard))

    def release_all(self):
        """Lets go of every key a scenario left down."""
        for qcode, keyboard in list(self._down):
            self.key(qcode, False, keyboard)

    def press(self, qcodes, hold=0.08, gap=0.04, keyboard=None):
        """Presses keys one after another, holds them together, lets go in reverse."""
        for q in qcodes:
            self.key(q, True, keyboard)
            time.sleep(gap)
        time.sleep(hold)
        for q in reversed(qcodes):
            self.key(q, False, keyboard)
            time.sleep(gap)

    def plug_usb_keyboard(self, name="usb"):
        self.command("device_add", driver="usb-kbd", id=name, bus="xhci.0", display=self.SCREENS[name])

    def unplug(self, name):
        self.command("device_del", id=name)

    # --- the guest agent ------------------------------------------------------

    def _read_agent_line(self, timeout):
        deadline = time.monotonic() + timeout
        while b"\n" not in self._agent_buffer:
            left = deadline - time.monotonic()
            if left <= 0 or self.process.poll() is not None:
                raise TimeoutError("the guest did not answer in time")
            self.agent.settimeout(left)
            try:
                chunk = self.agent.recv(65536)
            except socket.timeout:
                continue
            if not chunk:
                raise RuntimeError("the guest agent went away")
            self._agent_buffer += chunk
        line, self._agent_buffer = self._agent_buffer.split(b"\n", 1)
        return line

    def sh(self, command, timeout=60):
        """Runs a shell command in the guest; returns (status, output)."""
        self._next_id += 1
        ident = str(self._next_id).encode()
        self.agent.sendall(ident + b" " + base64.b64encode(command.encode()) + b"\n")
        while True:
            line = self._read_agent_line(timeout)
            got, status, output = line.split(b" ", 2)
            if got == ident:
                return int(status), base64.b64decode(output).decode(errors="replace")

    def ok(self, command, timeout=60):
        """Runs a command that must succeed; returns its output."""
        status, output = self.sh(command, timeout)
        if status != 0:
            raise AssertionError(f"in the guest, `{command}` ended with {status}:\n{output}")
        return output

    def modprobe(self, *modules):
        self.ok(f"modprobe -d {self.cache} -a " + " ".join(modules))

    def wait_until(self, condition, timeout=30, what=None):
        """Waits until a guest shell condition holds (polled in the guest)."""
        status, output = self.sh(
            f"end=$((SECONDS + {int(timeout)})); until {condition}; do"
            f" [ $SECONDS -lt $end ] || exit 1; sleep 0.05; done",
            timeout + 30)
        if status != 0:
            raise AssertionError(f"in the guest, waited {timeout} s for: {what or condition}")
