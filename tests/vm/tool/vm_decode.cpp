// drev-vm-decode [--console] LAYOUT [VARIANT]: reads a virtual keyboard's
// key events as drev-vm-input watch prints them ("SEC.USEC KEY_X VALUE") and
// prints the text a desktop session (or with --console the text console)
// with that layout takes from them, decoded through xkbcommon as the uinput
// typer's own tests decode (SessionDecoder).
#include "tests/typer/usupport/session_decoder.h"

#include <libevdev/libevdev.h>

#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    const bool console = argc > 1 && std::string(argv[1]) == "--console";
    argc -= console;
    argv += console;
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: drev-vm-decode [--console] LAYOUT [VARIANT] < EVENTS\n";
        return 2;
    }
    drev::SessionKeyboard keyboard;
    keyboard.textConsole = console;
    keyboard.layouts = {{argv[1], argc == 3 ? argv[2] : ""}};
    drev::testing::SessionDecoder decoder(keyboard);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string stamp, name;
        int value = 0;
        if (!(words >> stamp >> name >> value) || name.rfind("KEY_", 0) != 0) continue;
        input_event events[2] = {};
        events[0].type = EV_KEY;
        events[0].code = static_cast<unsigned short>(libevdev_event_code_from_name(EV_KEY, name.c_str()));
        events[0].value = value;
        events[1].type = EV_SYN;
        decoder.Feed(events, 2);
    }
    std::cout << decoder.Text();
    if (decoder.KeysDown() != 0) std::cout << "\n(keys left down: " << decoder.KeysDown() << ")";
    return 0;
}
