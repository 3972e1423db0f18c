// What `loadkeys LAYOUT` does to the console's keymap, for the guest, which
// has no kbd package: the character keys, Shift and AltGr of an XKB layout
// set in the kernel's plain, Shift, AltGr and Shift+AltGr tables (KDSKBENT
// on /dev/tty0). Usage: drev-vm-loadkeys LAYOUT [VARIANT]
#include "tests/typer/usupport/console_keymap_from_xkb.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: drev-vm-loadkeys LAYOUT [VARIANT]\n");
        return 2;
    }
    const auto keymap = drev::testing::ConsoleKeymapFromXkb(argv[1], argc > 2 ? argv[2] : "");
    if (!keymap) {
        std::fprintf(stderr, "drev-vm-loadkeys: xkbcommon has no layout %s\n", argv[1]);
        return 1;
    }
    const int console = open("/dev/tty0", O_RDWR | O_NOCTTY);
    if (console < 0) {
        std::perror("drev-vm-loadkeys: /dev/tty0");
        return 1;
    }
    int set = 0;
    for (unsigned code = 1; code < keymap->keys.size(); ++code)
        for (unsigned table = 0; table < 4; ++table) {
            const unsigned short value = keymap->keys[code][table];
            if (value == K_HOLE && keymap->keys[code][0] == K_HOLE) continue;  // no character key: left as it is
            kbentry entry{static_cast<unsigned char>(table), static_cast<unsigned char>(code), value};
            if (ioctl(console, KDSKBENT, &entry) != 0) {
                std::perror("drev-vm-loadkeys: KDSKBENT");
                return 1;
            }
            ++set;
        }
    std::printf("%d entries set\n", set);
    return 0;
}
