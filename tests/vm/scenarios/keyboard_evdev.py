"""`--port keyboard:evdev` on the real kernel: the guest's PS/2, USB and
virtio keyboards taken through evdev, chords and everything else typed
through the program's virtual keyboard on /dev/uinput, read back there."""
import re
import time

MODULES = ["uinput", "evdev", "usbhid", "hid_generic", "xhci_pci", "virtio_input"]
GUEST = {"virtio_keyboard": True}

PS2 = "AT Translated Set 2 keyboard"
VIRTIO = "QEMU Virtio Keyboard"
USB = "QEMU QEMU USB Keyboard"
VIRTUAL = "DREV Keyboard"


def tap(key):
    return [f"{key} 1", f"{key} 0"]


def start(guest, tools):
    """The program on every keyboard, a reader on its virtual keyboard."""
    run = tools.start("--port", "keyboard:evdev", "--typer", "uinput")
    run.wait_log("port: keyboard:evdev")
    tools.wait_taken(PS2)
    tools.wait_taken(VIRTIO)
    run.wait_scanning()
    return run, tools.watch(VIRTUAL)


def stop(run, tools):
    """Ends the program as a user would; every keyboard is free again."""
    status = run.stop("TERM")
    # In good order, it ends by the signal it was given.
    assert status == 128 + 15, f"the program ended with {status} on SIGTERM: {run.log()}"
    for keyboard in (PS2, VIRTIO):
        assert not tools.taken(keyboard), f"\"{keyboard}\" still taken after the end"


# Keys pressed together (PS/2 qcodes) and what the virtual keyboard types.
CHORDS = [
    (["f"], tap("KEY_A")),
    (["f", "j"], tap("KEY_UP")),
    (["f", "d", "s"], tap("KEY_BACKSPACE")),
    (["j", "k", "l"], tap("KEY_SPACE")),
]


def chords(guest, tools):
    run, typed = start(guest, tools)
    for keys, expected in CHORDS:
        typed.mark()
        guest.press(keys)
        typed.expect(expected)
    stop(run, tools)


# Chords as a fast typist presses them: the keys 1 ms apart, all let go
# within a poll tick (30 ms) of the first press.
QUICK_CHORDS = [
    (["j", "k"], 0.02, tap("KEY_G")),
    (["f", "d", "s"], 0.015, tap("KEY_BACKSPACE")),
    (["f", "j"], 0.005, tap("KEY_UP")),
]


def quick_chords(guest, tools):
    """Each chord is every key held between its first press and its last
    release, however quickly it was let go: five times each."""
    run, typed = start(guest, tools)
    for keys, hold, expected in QUICK_CHORDS:
        for _ in range(5):
            typed.mark()
            guest.press(keys, hold=hold, gap=0.001)
            typed.expect(expected)
    stop(run, tools)


def console_keymap_loaded_with_loadkeys(guest, tools):
    """loadkeys de on the console (the file /etc/default/keyboard saying
    us): the chord for z types the key the console's keymap has z on."""
    guest.ok("printf 'XKBLAYOUT=\"us\"\\n' > /etc/default/keyboard")
    loadkeys = tools.tool("tests", "vm", "drev-vm-loadkeys")
    guest.ok(f"{loadkeys} de")
    try:
        run, typed = start(guest, tools)
        assert "keyboard layout console from the kernel's console keymap" in run.log(), run.log()
        guest.press(["s", "j", "l"])  # z
        typed.expect(tap("KEY_Y"))
        stop(run, tools)
    finally:
        guest.ok(f"{loadkeys} us")


# With a modifier held, the six keys are the application's: all passes on.
MODIFIED = [
    ("ctrl", "f", "KEY_LEFTCTRL", "KEY_F"),
    ("alt", "j", "KEY_LEFTALT", "KEY_J"),
    ("meta_l", "k", "KEY_LEFTMETA", "KEY_K"),
    ("shift", "s", "KEY_LEFTSHIFT", "KEY_S"),
]


def modifiers_with_chord_keys(guest, tools):
    run, typed = start(guest, tools)
    for modifier, key, modifier_code, key_code in MODIFIED:
        typed.mark()
        guest.press([modifier, key])
        typed.expect([f"{modifier_code} 1", f"{key_code} 1", f"{key_code} 0", f"{modifier_code} 0"])
    stop(run, tools)


def pass_through_in_order_with_repeats(guest, tools):
    """Other keys go on in order; a USB keyboard's repeats (the kernel's
    own, every 33 ms after 250 ms) go on as repeats."""
    guest.plug_usb_keyboard()
    try:
        run, typed = start(guest, tools)
        run.wait_log(f'took /dev/input/') if not tools.taken(USB) else None
        tools.wait_taken(USB)
        guest.press(["x", "y", "z"], hold=0.05, gap=0.05)
        typed.expect(["KEY_X 1", "KEY_Y 1", "KEY_Z 1", "KEY_Z 0", "KEY_Y 0", "KEY_X 0"])
        typed.mark()
        guest.key("g", True, "usb")
        time.sleep(1.0)
        guest.key("g", False, "usb")
        time.sleep(0.3)
        got = typed.events()
        repeats = got.count("KEY_G 2")
        assert got[0] == "KEY_G 1" and got[-1] == "KEY_G 0" and set(got[1:-1]) == {"KEY_G 2"}, got
        assert repeats >= 10, f"only {repeats} repeats in a second: {got}"
        stop(run, tools)
    finally:
        guest.unplug("usb")


def keys_held_at_start(guest, tools):
    """A key held when the program starts is let go first, then taken."""
    guest.key("x", True)
    run = tools.start("--port", "keyboard:evdev", "--typer", "uinput")
    run.wait_log("port: keyboard:evdev")
    tools.wait_taken(VIRTIO)
    typed = tools.watch(VIRTUAL)
    guest.press(["y"], keyboard="virtio")
    typed.expect(tap("KEY_Y"), settle=0)
    typed.mark()
    assert not tools.taken(PS2), "the PS/2 keyboard was taken with X down"
    guest.key("x", False)
    tools.wait_taken(PS2)
    guest.press(["f"])
    typed.expect(tap("KEY_A"))  # X's release was never the program's to pass on
    stop(run, tools)


def tap_before_the_first_tick(guest, tools):
    """F tapped once the keyboards are taken, while start-up (seconds under
    the emulated CPU) has not yet reached the first poll tick: typed once."""
    typed = tools.watch_later(VIRTUAL)
    run = tools.start("--port", "keyboard:evdev", "--typer", "uinput")
    run.wait_log("port: keyboard:evdev")
    guest.wait_until(f"grep -q '^watching' {typed.path}", 30, f"a reader on \"{VIRTUAL}\"")
    tapped = float(guest.ok("date +%s.%N"))
    guest.press(["f"], hold=0.02)
    typed.expect(tap("KEY_A"))
    first_tick = float(re.search(r"tick 1 at (\d+\.\d+)", run.log()).group(1))
    assert first_tick > tapped, f"the first tick came {tapped - first_tick:.3f} s before the tap: nothing tested"
    stop(run, tools)


def toggle(guest, tools):
    run, typed = start(guest, tools)
    guest.press(["scroll_lock"])
    guest.press(["f"])
    typed.expect(tap("KEY_F"))
    typed.mark()
    guest.press(["scroll_lock"])
    guest.press(["f"])
    typed.expect(tap("KEY_A"))
    stop(run, tools)


def emergency_exit(guest, tools):
    run, typed = start(guest, tools)
    guest.key("backspace", True)
    guest.key("esc", True)
    guest.key("ret", True)
    run.wait_exit()
    assert "emergency exit Backspace+Escape+Enter" in run.log(), run.log()
    for key in ("ret", "esc", "backspace"):
        guest.key(key, False)
    for keyboard in (PS2, VIRTIO):
        assert not tools.taken(keyboard), f"\"{keyboard}\" still taken after the emergency exit"


def usb_keyboard_plugged_and_pulled_mid_chord(guest, tools):
    run, typed = start(guest, tools)
    # Plugged in while F is held on the PS/2 keyboard (the chord repeats
    # meanwhile): taken once F is up, its keys are chord keys.
    guest.key("f", True)
    guest.plug_usb_keyboard()
    run.wait_log("took /dev/input/")
    guest.key("f", False)
    tools.wait_taken(USB)
    assert set(typed.events()) <= set(tap("KEY_A")), typed.events()
    typed.mark()
    guest.press(["j", "k", "l"], keyboard="usb")
    typed.expect(tap("KEY_SPACE"))
    # Pulled out with J held: the key is let go, the next chord is clean.
    guest.key("j", True, "usb")
    time.sleep(0.1)
    guest.unplug("usb")
    guest.wait_until(f"! grep -q '{USB}' /proc/bus/input/devices", 20, "the USB keyboard to go")
    guest.key("j", False, "usb")
    assert tools.keys_down(VIRTUAL) == ["none"]
    typed.mark()
    guest.press(["f", "j"])
    typed.expect(tap("KEY_UP"))
    assert run.running(), f"the program ended with the keyboard: {run.log()}"
    stop(run, tools)


def two_keyboards(guest, tools):
    """Ctrl held on the virtio keyboard, F on the PS/2 one: Ctrl+F."""
    run, typed = start(guest, tools)
    guest.key("ctrl", True, "virtio")
    # Held means read: the two keyboards are two devices, and a press on the
    # other one a few microseconds later may be read first.
    typed.wait_count(1)
    guest.press(["f"])
    guest.key("ctrl", False, "virtio")
    typed.expect_without_repeats(["KEY_LEFTCTRL 1", "KEY_F 1", "KEY_F 0", "KEY_LEFTCTRL 0"])
    typed.mark()
    # Chord keys from both at once make one chord.
    guest.key("f", True, "virtio")
    guest.press(["j"])
    guest.key("f", False, "virtio")
    typed.expect(tap("KEY_UP"))
    stop(run, tools)


def signal_with_keys_held(name):
    def scenario(guest, tools):
        run, typed = start(guest, tools)
        guest.key("x", True)   # passed on: down on the virtual keyboard
        guest.key("f", True)   # a chord key: a closed switch
        typed.wait_count(1)
        run.stop(name)
        for keyboard in (PS2, VIRTIO):
            assert not tools.taken(keyboard), f"\"{keyboard}\" still taken after SIG{name}"
        assert typed.events()[-1] == "KEY_X 0", f"X left down after SIG{name}: {typed.events()}"
        guest.key("f", False)
        guest.key("x", False)
        # The PC keyboard types again, nothing stays down.
        own = tools.watch(PS2)
        guest.press(["g"])
        own.expect(tap("KEY_G"))
        assert tools.keys_down(PS2) == ["none"]
        assert not tools.has_device(VIRTUAL) or tools.keys_down(VIRTUAL) == ["none"]
    return scenario


def stopped_and_continued(guest, tools):
    """Ctrl+Z (SIGTSTP): everything given back while stopped, so the
    keyboard types again; SIGCONT takes the keyboards again."""
    run, typed = start(guest, tools)
    guest.key("x", True)
    typed.wait_count(1)
    run.signal("TSTP")
    tools.wait_taken(PS2, taken=False)
    assert typed.events() == ["KEY_X 1", "KEY_X 0"], f"X left down while stopped: {typed.events()}"
    guest.key("x", False)
    own = tools.watch(PS2)
    guest.press(["g"])
    own.expect(tap("KEY_G"))
    run.signal("CONT")
    tools.wait_taken(PS2)
    tools.wait_taken(VIRTIO)
    typed.mark()
    guest.press(["f"])
    typed.expect(tap("KEY_A"))
    stop(run, tools)


def quick_stop_and_continue_pairs(guest, tools):
    """SIGTSTP and SIGCONT in quick pairs, the last a SIGCONT: the program
    runs on with the keyboards taken, and a chord types."""
    run, typed = start(guest, tools)
    guest.ok(f"for i in $(seq 30); do kill -TSTP {run.pid}; kill -CONT {run.pid}; done")
    guest.wait_until(f"! grep -q '^State:.*T' /proc/{run.pid}/status", 10, "the program to run")
    tools.wait_taken(PS2)
    time.sleep(1)  # a stop that came late would show by now
    assert not guest.sh(f"grep -q '^State:.*T' /proc/{run.pid}/status")[0] == 0, "stopped after the last SIGCONT"
    typed.mark()
    guest.press(["j", "k"])
    typed.expect(tap("KEY_G"))
    stop(run, tools)


def burst_past_the_read_buffer(guest, tools):
    """More events than the kernel keeps for a reader that does not read (the
    program stopped by SIGSTOP, which it cannot catch): the kernel drops
    them for SYN_DROPPED; once continued, nothing is left down and the next
    chord is typed."""
    run, typed = start(guest, tools)
    run.signal("STOP")
    guest.ok(f"grep -q '^State:.*T' /proc/{run.pid}/status")
    guest.key("ctrl", True, "virtio")
    for _ in range(150):
        guest.key("y", True, "virtio")
        guest.key("y", False, "virtio")
    guest.key("ctrl", False, "virtio")
    run.signal("CONT")
    guest.wait_until(f"! grep -q '^State:.*T' /proc/{run.pid}/status", 10, "the program to run again")
    typed.mark()
    guest.press(["f"], keyboard="virtio")
    typed.expect(tap("KEY_A"))
    assert tools.keys_down(VIRTUAL) == ["none"], tools.keys_down(VIRTUAL)
    stop(run, tools)


def other_virtual_keyboards_left_alone(guest, tools):
    """A keyboard made through uinput (another remapper's) is never taken."""
    fifo = "/run/other.in"
    guest.ok(f"rm -f {fifo}; mkfifo {fifo}")
    tools.background(f"sleep 100000 1<> {fifo}", "/dev/null")
    keys = "KEY_F KEY_D KEY_S KEY_J KEY_K KEY_L KEY_A KEY_ENTER KEY_LEFTSHIFT"
    tools.background(f"{tools.input_tool} pad 'Other Remapper Keyboard' {keys} < {fifo}", "/run/other.log")
    guest.wait_until("grep -q /dev/input /run/other.log", 20, "the other virtual keyboard")
    run, typed = start(guest, tools)
    assert "Other Remapper Keyboard" in run.log() and "a virtual keyboard" in run.log(), run.log()
    assert not tools.taken("Other Remapper Keyboard"), "another program's virtual keyboard was taken"
    other = tools.watch("Other Remapper Keyboard")
    guest.ok(f"echo press KEY_F > {fifo}; echo release KEY_F > {fifo}")
    other.expect(tap("KEY_F"))
    assert typed.events() == [], f"the virtual keyboard's F came through the program: {typed.events()}"
    stop(run, tools)


SCENARIOS = [
    ("chords", chords),
    ("quick_chords", quick_chords),
    ("console_keymap_loaded_with_loadkeys", console_keymap_loaded_with_loadkeys),
    ("modifiers_with_chord_keys", modifiers_with_chord_keys),
    ("pass_through_in_order_with_repeats", pass_through_in_order_with_repeats),
    ("keys_held_at_start", keys_held_at_start),
    ("tap_before_the_first_tick", tap_before_the_first_tick),
    ("toggle", toggle),
    ("usb_keyboard_plugged_and_pulled_mid_chord", usb_keyboard_plugged_and_pulled_mid_chord),
    ("two_keyboards", two_keyboards),
    ("sigint_with_keys_held", signal_with_keys_held("INT")),
    ("sigterm_with_keys_held", signal_with_keys_held("TERM")),
    ("sigkill_with_keys_held", signal_with_keys_held("KILL")),
    ("emergency_exit", emergency_exit),
    ("stopped_and_continued", stopped_and_continued),
    ("quick_stop_and_continue_pairs", quick_stop_and_continue_pairs),
    ("burst_past_the_read_buffer", burst_past_the_read_buffer),
    ("other_virtual_keyboards_left_alone", other_virtual_keyboards_left_alone),
]
