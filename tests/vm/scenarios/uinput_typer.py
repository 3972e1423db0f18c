"""The uinput typer on the real kernel: its device as udev and libinput in
the guest classify it, and key-strings typed through it on each layout of
the table, read back from the kernel and decoded with xkbcommon as the
text console with that layout decodes them (the guest has no desktop, so
the typer types for the console: Alt and the keypad for what the layout
lacks)."""
import shlex

MODULES = ["uinput", "evdev"]

VIRTUAL = "DREV Keyboard"


def virtual_keyboard_as_udev_and_libinput_see_it(guest, tools):
    """A keyboard to udev and libinput, so that compositors and X servers
    take what it types."""
    run = tools.start("--port", "keyboard:evdev", "--typer", "uinput")
    run.wait_scanning()
    tools.background("/lib/systemd/systemd-udevd", "/run/udevd.log")
    guest.ok("udevadm trigger --action=add && udevadm settle --timeout=60", timeout=120)
    node = tools.device_node(VIRTUAL)
    properties = guest.ok(f"udevadm info --query=property --name={node}").split()
    for wanted in ("ID_INPUT=1", "ID_INPUT_KEY=1", "ID_INPUT_KEYBOARD=1"):
        assert wanted in properties, f"udev lacks {wanted} for {node}: {properties}"
    listing = guest.ok("libinput list-devices", timeout=120)
    entry = listing.split(f"Device:           {VIRTUAL}\n", 1)
    assert len(entry) == 2, listing
    capabilities = [line for line in entry[1].splitlines() if line.startswith("Capabilities:")][0]
    assert capabilities.split()[1:] == ["keyboard"], capabilities
    run.stop()


# Each text: the layout's own letters, its AltGr characters and accents, and
# characters it lacks.
LAYOUTS = [
    ("us", "", "The quick brown fox jumps over the lazy dog; @home | \\ ½ € £ ä é"),
    ("de", "", "Zwei Boxkämpfer jagen Eva quer durch Sylt; @home | \\ µ € ² ` ´ é è ê Ñ"),
    ("fr", "", "Portez ce vieux whisky au juge blond qui fume 0123456789 é è à ç ù @ # | ê ë Ä €"),
    ("de", "nodeadkeys", "Grüße ` ´ é ñ"),
]


def typed_on_layout(layout, variant, text, file_layout=None):
    """The console's keymap loaded for the layout (as loadkeys would), and
    /etc/default/keyboard naming it too, or another one (`file_layout`): the
    typer types for the kernel's keymap."""
    def scenario(guest, tools):
        named = file_layout or layout
        guest.ok(f"printf 'XKBLAYOUT=\"{named}\"\\nXKBVARIANT=\"{variant if not file_layout else ''}\"\\n'"
                 " > /etc/default/keyboard")
        loadkeys = tools.tool("tests", "vm", "drev-vm-loadkeys")
        guest.ok(f"{loadkeys} {layout} {variant}")
        typed = tools.watch_later(VIRTUAL)
        drev_type = tools.tool("tools", "drev-type", "drev-type")
        output = guest.ok(f"{drev_type} --backend uinput -- {shlex.quote(text)} 2>&1", timeout=120)
        decode = tools.tool("tests", "vm", "drev-vm-decode")
        got = guest.ok(f"{decode} --console {layout} {variant} < {typed.path}")
        assert got == text, f"on {layout}({variant}): typed {text!r}, the session read {got!r} ({output})"
    return scenario


SCENARIOS = [("virtual_keyboard_as_udev_and_libinput_see_it", virtual_keyboard_as_udev_and_libinput_see_it)]
SCENARIOS += [(f"layout_{layout}{'_' + variant if variant else ''}", typed_on_layout(layout, variant, text))
              for layout, variant, text in LAYOUTS]
# loadkeys de on a system whose file still says us.
SCENARIOS += [("console_keymap_de_over_a_file_saying_us", typed_on_layout("de", "", LAYOUTS[1][2], "us"))]
