"""Real display servers on the real kernel: sway reading the guest's PS/2
keyboard and the program's virtual keyboard through libinput, typing into
foot (`--port keyboard:evdev`); Xorg with the dummy video driver and the
libinput input driver, where `--port keyboard:x11` types chords pressed on
the PS/2 keyboard into an xterm. Each terminal writes what it receives,
untouched (raw mode), to a file that the scenario reads back."""
import base64
import shlex
import time

MODULES = ["uinput", "evdev"]

PS2 = "AT Translated Set 2 keyboard"
VIRTUAL = "DREV Keyboard"

# Chords pressed on the PS/2 keyboard and the text they type; then a key
# that is no chord key, passed on as it is.
CHORDS = [(["f"], b"a"), (["j", "k"], b"g"), (["k"], b"e")]
PLAIN = (["x"], b"x")

RAW_CAT = "stty raw -echo; exec cat > {}"


def tail(guest, log, lines=15):
    return guest.sh(f"tail -n {lines} {log}")[1]


def wait(guest, condition, timeout, what, log):
    """Waits for a guest condition; on failure says what, with the log's end."""
    try:
        guest.wait_until(condition, timeout, what)
    except AssertionError as error:
        raise AssertionError(f"{error}\n--- {log} ---\n{tail(guest, log)}") from None


def received(guest, path):
    return base64.b64decode(guest.ok(f"base64 -w0 {path}"))


def expect_received(guest, path, expected, who, timeout=20):
    """Waits until the terminal has received `expected` in all, then a little
    longer for anything extra."""
    try:
        guest.wait_until(f"[ $(stat -c %s {path}) -ge {len(expected)} ]", timeout)
    except AssertionError:
        pass
    time.sleep(0.3)
    got = received(guest, path)
    assert got == expected, f"{who} received {got!r}, expected {expected!r}"


def press_all(guest, presses):
    for keys, _ in presses:
        guest.press(keys)


def start_udev(guest, tools):
    """udev, through which libinput finds the keyboards and hears of new ones."""
    tools.background("/lib/systemd/systemd-udevd", "/run/udevd.log")
    guest.ok("udevadm trigger --action=add && udevadm settle --timeout=60", timeout=120)


# --- sway ----------------------------------------------------------------------

SWAY_HOME = "/run/sway-nobody"  # its runtime directory, its home and foot's file
SWAY_LOG = "/run/sway.log"


def start_sway(guest, tools):
    """sway on a headless output with real input, as nobody, through seatd;
    foot its only window. Returns swaymsg's command line and foot's file."""
    typed = f"{SWAY_HOME}/typed"
    guest.ok(f"mkdir -p -m 700 {SWAY_HOME} && "
             f"echo {shlex.quote('exec foot sh -c ' + shlex.quote(RAW_CAT.format(typed)))} > {SWAY_HOME}/config && "
             f"chown -R nobody:nogroup {SWAY_HOME}")
    tools.background("seatd -g nogroup", "/run/seatd.log")
    wait(guest, "[ -S /run/seatd.sock ]", 20, "seatd's socket", "/run/seatd.log")
    environment = (f"HOME={SWAY_HOME} XDG_RUNTIME_DIR={SWAY_HOME} LIBSEAT_BACKEND=seatd "
                   "WLR_BACKENDS=headless,libinput WLR_RENDERER=pixman")
    tools.background(f"setpriv --reuid=nobody --regid=nogroup --clear-groups env {environment} "
                     f"sway -c {SWAY_HOME}/config", SWAY_LOG)
    wait(guest, f"[ -e {typed} ]", 90, "sway to start foot, and foot its shell", SWAY_LOG)
    swaymsg = f"swaymsg -s $(echo {SWAY_HOME}/sway-ipc.*.sock)"
    return swaymsg, typed


def wait_sway_input(guest, swaymsg, name):
    entry = shlex.quote(f'"name": "{name}"')
    wait(guest, f"{swaymsg} -t get_inputs | grep -qF {entry}", 30,
         f"sway to take \"{name}\" through libinput", SWAY_LOG)


def sway_reads_the_pc_keyboard_and_the_virtual_keyboard(guest, tools):
    """Before the program, sway types from the PS/2 keyboard; with it, the
    PS/2 keyboard is the program's and its chords and other keys reach foot
    through the virtual keyboard; after it, the PS/2 keyboard types again."""
    start_udev(guest, tools)
    swaymsg, typed = start_sway(guest, tools)
    wait_sway_input(guest, swaymsg, PS2)
    guest.press(["y"])
    expect_received(guest, typed, b"y", "foot, from the PS/2 keyboard without the program,")

    run = tools.start("--port", "keyboard:evdev", "--typer", "uinput")
    tools.wait_taken(PS2)
    run.wait_scanning()
    wait_sway_input(guest, swaymsg, VIRTUAL)
    press_all(guest, CHORDS + [PLAIN])
    expected = b"y" + b"".join(text for _, text in CHORDS + [PLAIN])
    expect_received(guest, typed, expected, "foot, through the program's virtual keyboard,")

    status = run.stop("TERM")
    assert status == 128 + 15, f"the program ended with {status} on SIGTERM: {run.log()}"
    guest.press(["z"])
    expect_received(guest, typed, expected + b"z", "foot, from the PS/2 keyboard after the program,")


# --- Xorg ----------------------------------------------------------------------

DISPLAY = ":5"
X_LOG = "/run/Xorg.5.log"
XORG_CONF = """Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 16384
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1024x768"
  EndSubSection
EndSection
"""


def x(command):
    return f"env DISPLAY={DISPLAY} {command}"


def start_xorg(guest, tools):
    """Xorg on the dummy driver, its keyboards found through udev and driven
    by libinput; openbox; an xterm. Returns the xterm's window and file."""
    typed = "/run/xterm-typed"
    guest.ok(f"mkdir -p /run/xorg && printf %s {shlex.quote(XORG_CONF)} > /run/xorg/xorg.conf")
    tools.background(f"Xorg {DISPLAY} -config /run/xorg/xorg.conf -nolisten tcp -noreset -logfile {X_LOG}",
                     "/run/xorg.out")
    wait(guest, x(f"xinput list --name-only 2>/dev/null | grep -qxF {shlex.quote(PS2)}"), 60,
         f"Xorg to start with \"{PS2}\" as an input device", X_LOG)
    tools.background(x("openbox"), "/run/openbox.log")
    wait(guest, x("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"), 30,
         "openbox to manage the screen", "/run/openbox.log")
    tools.background(x(f"xterm -e sh -c {shlex.quote(RAW_CAT.format(typed))}"), "/run/xterm.log")
    wait(guest, f"[ -e {typed} ]", 30, "the xterm's shell", "/run/xterm.log")
    window = guest.ok(x("xdotool search --sync --class xterm | head -n1")).strip()
    return window, typed


def activate(guest, window):
    guest.ok(x(f"xdotool windowactivate --sync {window}"))
    wait(guest, f"[ \"$({x('xdotool getactivewindow')})\" = {window} ]", 10,
         "the xterm to have the focus", "/run/openbox.log")


def xorg_keyboard_x11_types_into_xterm(guest, tools):
    """Xorg reads the PS/2 keyboard through libinput; `--port keyboard:x11`
    turns its chords into text typed into the xterm, and passes a plain key
    and Ctrl+F on."""
    start_udev(guest, tools)
    window, typed = start_xorg(guest, tools)
    activate(guest, window)
    guest.press(["y"])
    expect_received(guest, typed, b"y", "the xterm, from the PS/2 keyboard without the program,")

    run = tools.start("--port", "keyboard:x11", "--typer", "xtest",
                      env={"DISPLAY": DISPLAY, "QT_QPA_PLATFORM": "xcb"})
    run.wait_scanning()
    # Its main window takes the focus when it opens; then the xterm gets it back.
    wait(guest, f"[ \"$({x('xdotool getactivewindow getwindowpid')} 2>/dev/null)\" = {run.pid} ]", 60,
         "the program's window to open and take the focus", run.base + ".log")
    activate(guest, window)
    press_all(guest, CHORDS + [PLAIN, (["ctrl", "f"], b"\x06")])
    expected = b"y" + b"".join(text for _, text in CHORDS + [PLAIN]) + b"\x06"
    expect_received(guest, typed, expected, "the xterm, through the program,")

    status = run.stop("TERM")
    assert status == 128 + 15, f"the program ended with {status} on SIGTERM: {run.log()}"


SCENARIOS = [
    ("sway_reads_the_pc_keyboard_and_the_virtual_keyboard", sway_reads_the_pc_keyboard_and_the_virtual_keyboard),
    ("xorg_keyboard_x11_types_into_xterm", xorg_keyboard_x11_types_into_xterm),
]
