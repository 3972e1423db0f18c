"""What the desktop scenarios do in a guest with systemd (desktop_guest.py):
start GNOME Shell or KDE Plasma on Wayland as a logind session on tty8,
open receivers (a GTK 3 entry, a Qt line edit), type with drev-type and
drev-keyboard, switch the desktop's layout, ask for the tray.

The desktop runs as root in its session; the programs under test run
beside it with the session's environment (as pam_systemd leaves it for a
desktop started from a text login: XDG_SESSION_TYPE=tty)."""
import os
import shlex
import time

import desktop_guest

HERE = os.path.dirname(os.path.realpath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
GTK_RECEIVER = shlex.quote(os.path.join(SOURCE, "tests", "support", "receivers", "gtk_entry_receiver.py"))

RUNTIME = "/run/user/0"
WAYLAND = "wayland-drev"
SESSION_LOG = "/run/drev-session.log"

# A Shell extension of the test's own: the overview that GNOME shows at
# start-up hides (a window opened then gets the focus), and the Shell's
# Eval answers, through which the test sees the Shell ready.
GNOME_EXTENSION = "drev-test@drev-keyboard.test"
GNOME_EXTENSION_JS = r"""
const Main = imports.ui.main;
function init() {
    return {
        enable() {
            global.context.unsafe_mode = true;
            if (Main.layoutManager._startingUp)
                Main.layoutManager.connect('startup-complete', () => Main.overview.hide());
            else
                Main.overview.hide();
        },
        disable() {},
    };
}
"""
GNOME_METADATA = ('{"uuid": "%s", "name": "DREV Keyboard test", "description": "For the tests.", '
                  '"shell-version": ["43"]}' % GNOME_EXTENSION)

SESSION_BUS = f"""export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
[ -S $XDG_RUNTIME_DIR/bus ] || dbus-daemon --session --address=$DBUS_SESSION_BUS_ADDRESS --fork
"""

GNOME_SESSION = f"""export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome
{SESSION_BUS}
gsettings set org.gnome.desktop.input-sources sources "[('xkb', 'de'), ('xkb', 'us')]"
gsettings set org.gnome.shell disable-user-extensions false
gsettings set org.gnome.shell enabled-extensions "['{GNOME_EXTENSION}', 'ubuntu-appindicators@ubuntu.com']"
exec gnome-shell --wayland --display-server --no-x11 --wayland-display={WAYLAND}
"""

KDE_SESSION = f"""export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
{SESSION_BUS}
mkdir -p $HOME/.config
printf '[Layout]\\nLayoutList=de,us\\nUse=true\\n' > $HOME/.config/kxkbrc
kwin_wayland --drm --no-lockscreen --socket {WAYLAND} &
kwin=$!
until [ -S $XDG_RUNTIME_DIR/{WAYLAND} ]; do kill -0 $kwin || exit 1; sleep 0.2; done
export WAYLAND_DISPLAY={WAYLAND} QT_QPA_PLATFORM=wayland
$(sed -n 's/^Exec=//p' /usr/share/dbus-1/services/org.kde.ActivityManager.service) &
kded5 &
plasmashell &
wait $kwin
"""

DESKTOPS = {"GNOME": GNOME_SESSION, "KDE": KDE_SESSION}

# A KWin script that says (on KWin's output, the session's log) whether
# plasmashell's desktop and panel windows are there.
PLASMA_SHOWN = "drev: the Plasma desktop and panel are shown"
PLASMA_SHOWN_JS = """var windows = workspace.clientList(), desktop = false, panel = false;
for (var i = 0; i < windows.length; i++) {
    if (("" + windows[i].resourceClass) !== "org.kde.plasmashell") continue;
    desktop = desktop || windows[i].desktopWindow;
    panel = panel || windows[i].dock;
}
if (desktop && panel) print("%s");
""" % PLASMA_SHOWN


def check_host(desktop):
    desktop_guest.check_desktop({"GNOME": ["gnome-shell", "ibus-daemon"],
                                 "KDE": ["kwin_wayland", "plasmashell", "kded5"]}[desktop])


def session_env(desktop):
    return (f"XDG_RUNTIME_DIR={RUNTIME} WAYLAND_DISPLAY={WAYLAND} "
            f"DBUS_SESSION_BUS_ADDRESS=unix:path={RUNTIME}/bus XDG_CURRENT_DESKTOP={desktop} "
            "XDG_SESSION_TYPE=tty HOME=/root LANG=C.UTF-8 ")


def log_tail(guest, path, lines=20):
    return guest.sh(f"tail -n {lines} {path}")[1]


def wait(guest, condition, timeout, what, log=SESSION_LOG):
    try:
        guest.wait_until(condition, timeout, what)
    except AssertionError as error:
        raise AssertionError(f"{error}\n--- {log} ---\n{log_tail(guest, log)}") from None


class Desktop:
    """One desktop session in the guest, started at the first use."""

    def __init__(self, guest, tools, desktop, ibus=True):
        """`ibus`: False starts GNOME as an install without IBus runs it
        (the Shell finds no ibus-daemon to start)."""
        self.guest, self.tools, self.name, self.ibus = guest, tools, desktop, ibus
        self.env = session_env(desktop)
        self._receivers = 0

    def start(self):
        g = self.guest
        g.modprobe("uinput")
        g.ok("udevadm settle --timeout=120", timeout=150)
        if self.name == "GNOME":
            if not self.ibus:  # the overlay over the host's root takes the rename
                g.ok("mv /usr/bin/ibus-daemon /usr/bin/ibus-daemon.absent")
            d = f"/root/.local/share/gnome-shell/extensions/{GNOME_EXTENSION}"
            g.ok(f"mkdir -p {d} && printf %s {shlex.quote(GNOME_EXTENSION_JS)} > {d}/extension.js && "
                 f"printf %s {shlex.quote(GNOME_METADATA)} > {d}/metadata.json")
        g.ok(f"printf %s {shlex.quote(DESKTOPS[self.name])} > /run/drev-session.sh")
        g.ok("systemctl start drev-session.service")
        if self.name == "GNOME":
            wait(g, self.env + "gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell "
                 "--method org.gnome.Shell.Eval 'Main.layoutManager._startingUp' 2>/dev/null | "
                 "grep -qF \"(true, 'false')\"", 180, "GNOME Shell to finish starting")
            # GNOME records the current input source once IBus is ready.
            if self.ibus:
                wait(g, self.env + "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
                     "--method org.freedesktop.DBus.NameHasOwner org.freedesktop.IBus | grep -q true", 60,
                     "IBus to start with the Shell")
        else:
            wait(g, self.env + "gdbus call --session --dest org.kde.keyboard --object-path /Layouts "
                 "--method org.kde.KeyboardLayouts.getLayout >/dev/null 2>&1", 180,
                 "KWin to start and serve org.kde.keyboard")
            wait(g, self.env + "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
                 "--method org.freedesktop.DBus.NameHasOwner org.kde.StatusNotifierWatcher | grep -q true", 180,
                 "Plasma's tray (org.kde.StatusNotifierWatcher)")
            # Keys typed into the first window while plasmashell was still
            # putting up its desktop and its panel (some seconds after its
            # tray) went nowhere.
            g.ok(f"printf %s {shlex.quote(PLASMA_SHOWN_JS)} > /run/drev-plasma-shown.js")
            wait(g, "export " + self.env + "n=drev-$RANDOM; kwin_script() { gdbus call --session --dest org.kde.KWin "
                 "--object-path /Scripting --method org.kde.kwin.Scripting.$1 \"${@:2}\" >/dev/null; }; "
                 "kwin_script loadScript /run/drev-plasma-shown.js $n && kwin_script start && sleep 1; "
                 f"kwin_script unloadScript $n; grep -q '{PLASMA_SHOWN}' {SESSION_LOG}", 180,
                 "Plasma's desktop and panel to be shown")
        self.wait_idle()
        self.warm_up()
        return self

    def warm_up(self, timeout=180):
        """The first keys of the session, into an entry that is then closed,
        until one line arrives whole (bounded): IBus answers the very first
        keys it is given late (it sets up the input context and its engine),
        and a compositor still busy starting up (KWin on a loaded machine)
        read none of a virtual keyboard's keys before it went; in a real
        session the user's own typing has done that."""
        lines = self.gtk3()
        deadline = time.monotonic() + timeout
        while True:
            count = len(self.typed_lines(lines)) + 1
            self.drev_type("warm", "{ENTER}")
            if self.last_line(lines, count, timeout=10) == "warm":
                break
            if time.monotonic() > deadline:
                raise AssertionError(f"the desktop took no whole line typed in {timeout} s: "
                                     + self.guest.sh(f"cat {lines}")[1])
            self.wait_keyboards_let_go()
        self.tools.end_all()

    def wait_idle(self, timeout=120):
        """Waits (bounded) until the desktop's start-up work is done: the
        guest's processors idle more than half of two seconds. Under an
        emulated CPU a Shell still starting answers keys late."""
        self.guest.sh("python3 -c \"import time\n"
                      "def cpu():\n v = [int(x) for x in open('/proc/stat').readline().split()[1:]]\n"
                      " return v[3] + v[4], sum(v)\n"
                      f"end = time.time() + {timeout}\n"
                      "while time.time() < end:\n i, t = cpu(); time.sleep(2); j, u = cpu()\n"
                      " if (j - i) / (u - t) > 0.5: break\n\"", timeout + 30)

    # --- receivers -------------------------------------------------------------

    def gtk3(self):
        """A GTK 3 entry on Wayland, with the focus; returns its lines file."""
        self._receivers += 1
        lines = f"/run/gtk-{self._receivers}.lines"
        self.tools.background(f"env {self.env} GDK_BACKEND=wayland python3 {GTK_RECEIVER} 3 "
                              f"drev-gtk-{self._receivers} {lines}", lines + ".log")
        wait(self.guest, f"grep -q focus {lines} 2>/dev/null", 90, "the GTK 3 entry to get the focus",
             lines + ".log")
        return lines

    def qt(self):
        """A Qt line edit on Wayland, with the focus; returns its text file."""
        self._receivers += 1
        base = f"/run/qt-{self._receivers}"
        program = self.tools.tool("tests", "typer", "qt_key_receiver")
        self.tools.background(f"env {self.env} QT_QPA_PLATFORM=wayland {program} drev-qt-{self._receivers} "
                              f"{base}.keys {base}.text", base + ".log")
        wait(self.guest, f"grep -q focus {base}.keys 2>/dev/null", 90, "the Qt line edit to get the focus",
             base + ".log")
        return base + ".text"

    # --- typing ----------------------------------------------------------------

    def drev_type(self, *arguments):
        program = self.tools.tool("tools", "drev-type", "drev-type")
        return self.guest.sh(f"env {self.env} {program} {shlex.join(arguments)}", 120)

    def last_line(self, lines, count, timeout=30):
        """Waits until `lines` holds `count` typed lines; returns the last."""
        try:
            self.guest.wait_until(f"[ $(grep -vc '^\\[focus\\]' {lines}) -ge {count} ]", timeout)
        except AssertionError:
            pass
        typed = self.typed_lines(lines)
        return typed[-1] if len(typed) >= count else None

    def typed_lines(self, lines):
        return [line for line in self.guest.ok(f"cat {lines}").splitlines() if line != "[focus]"]

    def text(self, path, expected, timeout=30):
        """Waits for a Qt receiver's text to be `expected`; returns what it is."""
        try:
            self.guest.wait_until(f"[ \"$(cat {path} 2>/dev/null)\" = {shlex.quote(expected)} ]", timeout)
        except AssertionError:
            pass
        return self.guest.sh(f"cat {path}")[1]

    def wait_keyboards_let_go(self, timeout=60):
        """Waits until the program's last virtual keyboard is gone and no
        process (the compositor, logind) still holds it open: a keyboard
        made while the compositor is still busy with the one that went lost
        keys under the emulated CPU (its modifiers on GNOME, its first keys
        on KDE)."""
        wait(self.guest, "! grep -qxF 'N: Name=\"DREV Keyboard\"' /proc/bus/input/devices && "
             "! ls -l /proc/[0-9]*/fd 2>/dev/null | grep -q ' /dev/input/event[0-9]* (deleted)$'", timeout,
             "the desktop to let go of the program's last virtual keyboard")

    def start_program(self, *arguments):
        """drev-keyboard in the session (its windows on Wayland)."""
        env = {name: value for name, value in (item.split("=", 1) for item in self.env.split())}
        env["QT_QPA_PLATFORM"] = "wayland"
        return self.tools.start(*arguments, env=env)

    # --- the desktop's layout ----------------------------------------------------

    def switch_layout(self, index):
        """Makes layout `index` of de,us current, as the user would."""
        if self.name == "KDE":
            self.guest.ok(self.env + "gdbus call --session --dest org.kde.keyboard --object-path /Layouts "
                          f"--method org.kde.KeyboardLayouts.setLayout {index}")
            return
        # GNOME: the switcher's own key, Super+Space, on the PS/2 keyboard;
        # the Shell's own current source (its Eval, which the test's
        # extension opens) says when it has switched, with IBus or without.
        want = "de" if index == 0 else "us"
        current = (self.env + "gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell "
                   "--method org.gnome.Shell.Eval "
                   "'imports.ui.status.keyboard.getInputSourceManager().currentSource.id'")
        for _ in range(2):
            self.guest.press(["meta_l", "spc"], hold=0.2)
            try:
                self.guest.wait_until(current + f" | grep -qF '\"{want}\"'", 10)
                return
            except AssertionError:
                continue
        raise AssertionError(f"GNOME did not switch to {want}: the Shell's current source is " +
                             self.guest.sh(current)[1])

    def tray_items(self):
        return self.guest.sh(self.env + "gdbus call --session --dest org.kde.StatusNotifierWatcher "
                             "--object-path /StatusNotifierWatcher --method org.freedesktop.DBus.Properties.Get "
                             "org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems")[1]
