// Typing through the uinput seam on each layout of the session, found from
// made-up settings, and read back as the session reads it: its keymap with
// the group it has locked, dead keys through the Compose table, Ctrl+Shift+U
// as GTK reads it. The text must arrive byte for byte.
//
// With several layouts only the one the session has locked is typed in: a
// virtual keyboard cannot switch groups, and the compositor decodes its keys
// in the locked one. With Russian locked the Latin letters have no key (nor
// has U, for Ctrl+Shift+U), so a key-string with them is refused whole.
#include "platform/typer/uinput/uinput_typer.h"

#include "engine/text/cp1252.h"
#include "tests/typer/usupport/console_keymap_from_xkb.h"
#include "tests/typer/usupport/fake_keyboard_settings.h"
#include "tests/typer/usupport/recording_typer.h"
#include "tests/typer/usupport/session_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace drev {
namespace {

using testing::FakeKeyboardSettings;
using testing::RecordingTyper;
using testing::SessionDecoder;

// The key-string that types `text` (Windows-1252): reserved characters in braces.
Cp1252String KeyStringFor(std::string_view text) {
    Cp1252String keyString;
    for (const char c : text) {
        if (std::string_view("+^%(){}[]~").find(c) != std::string_view::npos) keyString += std::string("{") + c + "}";
        else keyString += c;
    }
    return keyString;
}

SessionKeyboard Locked(std::vector<XkbLayout> layouts, std::size_t group) {
    SessionKeyboard keyboard;
    keyboard.layouts = std::move(layouts);
    keyboard.activeLayout = group;
    keyboard.unicodeInput = true;  // as under IBus
    return keyboard;
}

const XkbLayout Us{"us", ""}, Ru{"ru", ""}, De{"de", ""}, Fr{"fr", ""};

// Sessions with IBus as their input method, which reads Ctrl+Shift+U.
const std::map<std::string, std::string> Gnome = {{"XDG_CURRENT_DESKTOP", "GNOME"},
                                                  {"XDG_SESSION_TYPE", "wayland"},
                                                  {"GTK_IM_MODULE", "ibus"}};
const std::map<std::string, std::string> Kde = {{"XDG_CURRENT_DESKTOP", "KDE"},
                                                {"XDG_SESSION_TYPE", "wayland"},
                                                {"HOME", "/home/u"},
                                                {"QT_IM_MODULE", "ibus"}};
const std::map<std::string, std::string> Sway = {{"XDG_CURRENT_DESKTOP", "sway"},
                                                 {"XDG_SESSION_TYPE", "wayland"},
                                                 {"XMODIFIERS", "@im=ibus"}};
const std::map<std::string, std::string> SwayWithoutInputMethod = {{"XDG_CURRENT_DESKTOP", "sway"},
                                                                   {"XDG_SESSION_TYPE", "wayland"}};

GnomeInputSources Sources(std::vector<std::string> ids, const std::string& current) {
    GnomeInputSources gnome;
    for (const std::string& id : ids) gnome.sources.emplace_back("xkb", id);
    gnome.mruSources.emplace_back("xkb", current);
    return gnome;
}

// Each text holds the layout's own letters, its AltGr characters, its dead
// keys' accents and characters it lacks (Windows-1252 bytes).
const char* const English = "The quick brown fox jumps over the lazy dog; @home ~ ^ ` | \\ {[]} \xBD \x80 \xA3 \xE4 \xE9";
const char* const German =
    "Zwei Boxk\xE4mpfer jagen Eva quer durch Sylt, Sylter Deich; @home {[|]} \\ ~ \xB5 \x80 \xB2 "
    "^ ` \xB4 \xE9 \xE8 \xEA \xC9 \xBE \xD1";
const char* const French =
    "Portez ce vieux whisky au juge blond qui fume 0123456789 \xE9 \xE8 \xE0 \xE7 \xF9 @ # {[|]} ^ "
    "\xEA \xEB \xC4 \x80 \xB2 \x96 \xBD \xC7";
const char* const RussianPunctuation = "1234567890 .,;:!?%*()-_+=/\\\"";

// The text console, its keymap loaded with loadkeys (`console`) whatever
// /etc/default/keyboard names (`file`).
FakeKeyboardSettings OnConsole(const char* file, const char* console, const char* variant = "") {
    FakeKeyboardSettings settings({{"XDG_SESSION_TYPE", "tty"}},
                                  {{"/etc/default/keyboard", std::string("XKBLAYOUT=\"") + file + "\"\n"}});
    settings.console = testing::ConsoleKeymapFromXkb(console, variant);
    return settings;
}

SessionKeyboard Console(XkbLayout layout) {
    SessionKeyboard keyboard = Locked({std::move(layout)}, 0);
    keyboard.textConsole = true;
    return keyboard;
}

struct LayoutRow {
    const char* name;
    FakeKeyboardSettings settings;  // what the session's settings say
    SessionKeyboard session;        // what its compositor really decodes with
    const char* text;
    const char* refusedBecause = nullptr;  // the text is refused, saying this
};

void PrintTo(const LayoutRow& row, std::ostream* out) { *out << row.name; }

class UinputLayoutTable : public ::testing::TestWithParam<LayoutRow> {};

TEST_P(UinputLayoutTable, TextArrivesExactlyOrIsRefusedWhole) {
    const LayoutRow& row = GetParam();
    RecordingTyper typing(FindSessionKeyboard(row.settings));
    const std::vector<input_event>& written = typing.written;

    if (row.refusedBecause != nullptr) {
        try {
            typing.Type(KeyStringFor(row.text));
            ADD_FAILURE() << "typed";
        } catch (const UntypableKeyString& refused) {
            EXPECT_NE(std::string(refused.what()).find(row.refusedBecause), std::string::npos) << refused.what();
        }
        EXPECT_TRUE(written.empty());
        return;
    }
    typing.Type(KeyStringFor(row.text));
    SessionDecoder decoder(row.session);
    decoder.Feed(written.data(), written.size());
    EXPECT_EQ(decoder.Text(), Cp1252ToUtf8(row.text));
    EXPECT_TRUE(decoder.Shortcuts().empty()) << decoder.Shortcuts().front();
    EXPECT_EQ(decoder.KeysDown(), 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, UinputLayoutTable, ::testing::Values(
    LayoutRow{"us, nothing set", {Sway}, Locked({Us}, 0), English},
    // Ctrl+Shift+U would arrive as Ctrl+U, which erases the line.
    LayoutRow{"us without an input method: characters it lacks", {SwayWithoutInputMethod}, Locked({Us}, 0),
              "ab\xBD", "no input method that reads the Unicode input Ctrl+Shift+U"},
    LayoutRow{"us without an input method: its own characters", {SwayWithoutInputMethod}, Locked({Us}, 0),
              "The quick brown fox; @home ~ ^ ` | \\ {[]}"},
    LayoutRow{"de from GNOME", {Gnome, {}, Sources({"de"}, "de")}, Locked({De}, 0), German},
    LayoutRow{"fr from KDE",
              {Kde, {{"/home/u/.config/kxkbrc", "[Layout]\nLayoutList=fr\nUse=true\n"}}},
              Locked({Fr}, 0), French},
    LayoutRow{"us,ru with us locked, from localed", {Sway, {}, {}, LocaledKeyboard{"us,ru"}},
              Locked({Us, Ru}, 0), English},
    LayoutRow{"us,ru with ru locked, from GNOME", {Gnome, {}, Sources({"us", "ru"}, "ru")},
              Locked({Us, Ru}, 1), RussianPunctuation},
    LayoutRow{"us,ru with ru locked: Latin letters", {Gnome, {}, Sources({"us", "ru"}, "ru")},
              Locked({Us, Ru}, 1), "Latin", "the keyboard layout ru has no key for U"},
    LayoutRow{"us,ru,de with us locked, from /etc/default/keyboard",
              {Sway, {{"/etc/default/keyboard", "XKBLAYOUT=\"us,ru,de\"\nXKBVARIANT=\",,\"\n"}}},
              Locked({Us, Ru, De}, 0), English},
    LayoutRow{"us,ru,de with ru locked, from GNOME", {Gnome, {}, Sources({"us", "ru", "de"}, "ru")},
              Locked({Us, Ru, De}, 1), RussianPunctuation},
    LayoutRow{"us,ru,de with ru locked: Latin letters", {Gnome, {}, Sources({"us", "ru", "de"}, "ru")},
              Locked({Us, Ru, De}, 1), "yz-;", "the keyboard layout ru has no key for U"},
    LayoutRow{"us,ru,de with de locked, from GNOME", {Gnome, {}, Sources({"us", "ru", "de"}, "de")},
              Locked({Us, Ru, De}, 2), German},
    // The console types with the kernel's keymap, not with the file's.
    LayoutRow{"the console after loadkeys de, the file saying us", OnConsole("us", "de"), Console(De), German},
    LayoutRow{"the console after loadkeys us, the file saying de", OnConsole("de", "us"), Console(Us), English},
    LayoutRow{"the console after loadkeys fr, the file saying de", OnConsole("de", "fr"), Console(Fr), French},
    LayoutRow{"the console after loadkeys de-latin1-nodeadkeys", OnConsole("us", "de", "nodeadkeys"),
              Console({"de", "nodeadkeys"}), "Gr\xFC\xDF" "e ` \xB4 \xE9 \xF1 @ \x80"}));

}  // namespace
}  // namespace drev
