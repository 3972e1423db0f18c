// Finding the session's keyboard layout from made-up settings: which
// source wins, how each is read, and what a multi-layout session gives.
#include "platform/typer/layout/session_keyboard.h"
#include "platform/typer/layout/console_keymap.h"
#include "tests/typer/usupport/console_keymap_from_xkb.h"
#include "tests/typer/usupport/fake_keyboard_settings.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

namespace drev {
namespace {

using testing::FakeKeyboardSettings;

// The last three fields have defaults, so a row names options, model or the text console just
// where they differ from empty and false. The active layout is an index into the comma-separated
// layouts, counted from 0.
struct Expected {
    std::string layouts;
    std::string variants;
    std::size_t active;
    std::string source;
    std::string options = "";
    std::string model = "";
    bool textConsole = false;
};

// The settings are filled in the order environment, files by path, GNOME's input sources,
// localed's answer, and the compositor's keymap. Rows leave off the trailing ones they do not
// need.
struct Case {
    const char* name;
    FakeKeyboardSettings settings;
    Expected expected;
};

// Test names and failure reports show the case's name.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// XDG_CURRENT_DESKTOP is a colon-separated list, so GNOME has to be found as one of its entries
// and not by comparing the whole value.
const std::map<std::string, std::string> GnomeWayland = {
    {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}, {"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}};
// XDG_CONFIG_HOME moves the folder where kxkbrc is looked for, here to /home/u/cfg. The row for
// ~/.config builds its own environment with HOME instead.
const std::map<std::string, std::string> KdeWayland = {
    {"XDG_CURRENT_DESKTOP", "KDE"}, {"XDG_SESSION_TYPE", "wayland"}, {"XDG_CONFIG_HOME", "/home/u/cfg"}};
const std::map<std::string, std::string> SwayWayland = {
    {"XDG_CURRENT_DESKTOP", "sway"}, {"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-1"}};

// Takes the base by value, so the shared constants stay as they are. The fold runs from left to
// right and replaces existing keys, so the last value given for a name wins.
template <typename... Extra>
std::map<std::string, std::string> With(std::map<std::string, std::string> base, Extra... extra) {
    (base.insert_or_assign(extra.first, extra.second), ...);
    return base;
}
using Var = std::pair<std::string, std::string>;

// The lists are the configured sources, the same kind of entries by most recent use, and the
// options. Without the IBus entry the configured ones are us and de+nodeadkeys; the most recently
// used is the German one, so the active index is 1, not its place 2 in the full list. The part
// after the plus sign becomes the variant.
const GnomeInputSources UsAnthyGerman{
    {{"xkb", "us"}, {"ibus", "anthy"}, {"xkb", "de+nodeadkeys"}},
    {{"xkb", "de+nodeadkeys"}, {"xkb", "us"}},
    {"compose:ralt"}};

// Layouts and variants are matched by position: "us,ru" with ",phonetic" gives us no variant and
// ru the phonetic one. Use=true makes the layouts count, and ResetOldOptions=true does the same
// for the options; two rows below leave one of these out or turn it off.
const char* const Kxkbrc =
    "[$Version]\nupdate_info=kxkb.upd:remove-empty-lists\n\n"
    "[Layout]\nDisplayNames=,\nLayoutList=us,ru\nModel=pc104\nOptions=grp:alt_shift_toggle\n"
    "ResetOldOptions=true\nSwitchMode=Global\nUse=true\nVariantList=,phonetic\n";

// A keymap as a compositor sends it: compiled from layout names and
// written out by xkbcommon.
std::string KeymapText(const char* layouts) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // The fields left null make xkbcommon use its defaults for rules, model, variant and options.
    xkb_rule_names names{};
    names.layout = layouts;
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    // The text is allocated by xkbcommon and owned by the caller, so it is copied here before
    // being freed.
    std::string result = text;
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return result;
}

// Mixes double and single quotes on purpose of the parser, which must strip both. The empty
// XKBOPTIONS has to come out as no options.
const char* const DefaultKeyboard =
    "# KEYBOARD CONFIGURATION FILE\n\n# Consult the keyboard(5) manual page.\n\n"
    "XKBMODEL=\"pc105\"\nXKBLAYOUT=\"us,de\"\nXKBVARIANT=',nodeadkeys'\nXKBOPTIONS=\"\"\n\nBACKSPACE=\"guess\"\n";

class SessionKeyboardTest : public ::testing::TestWithParam<Case> {};

TEST_P(SessionKeyboardTest, FindsTheLayoutFromTheRightSource) {
    // One lookup fills the whole result; its parts are then compared one by one, so a failure
    // names the part that is wrong.
    const SessionKeyboard keyboard = FindSessionKeyboard(GetParam().settings);
    const Expected& expected = GetParam().expected;
    EXPECT_EQ(keyboard.LayoutNames(), expected.layouts);
    EXPECT_EQ(keyboard.VariantNames(), expected.variants);
    EXPECT_EQ(keyboard.activeLayout, expected.active);
    EXPECT_EQ(keyboard.source, expected.source);
    EXPECT_EQ(keyboard.options, expected.options);
    EXPECT_EQ(keyboard.model, expected.model);
    EXPECT_EQ(keyboard.textConsole, expected.textConsole);
}

// Together the rows fix the order for a desktop session: XKB_DEFAULT_LAYOUT, the desktop's own
// settings, the compositor's keymap, localed, /etc/default/keyboard, and last "us". Most rows also
// supply a lower source with another layout, so a wrong order shows. A source that is empty,
// unusable or does not compile passes the search on. A compositor's keymap yields its group names,
// "German,English (US)", instead of layout codes. With five GNOME sources the current one, gr, is
// kept alone, so its index becomes 0 and not 4.
INSTANTIATE_TEST_SUITE_P(Sources, SessionKeyboardTest, ::testing::Values(
    Case{"nothing set: us on the console", {}, {"us", "", 0, "the default", "", "", true}},
    Case{"XKB_DEFAULT_LAYOUT overrides the desktop",
         {With(GnomeWayland, Var{"XKB_DEFAULT_LAYOUT", "de"}, Var{"XKB_DEFAULT_VARIANT", "nodeadkeys"},
               Var{"XKB_DEFAULT_OPTIONS", "lv3:ralt_switch"}),
          {}, UsAnthyGerman, LocaledKeyboard{"fr"}},
         {"de", "nodeadkeys", 0, "XKB_DEFAULT_LAYOUT", "lv3:ralt_switch"}},
    Case{"GNOME: the xkb input sources, the current one the most recently used",
         {GnomeWayland, {}, UsAnthyGerman, LocaledKeyboard{"fr"}},
         {"us,de", ",nodeadkeys", 1, "GNOME's input sources", "compose:ralt"}},
    Case{"GNOME: an IBus source current gives the first layout",
         {GnomeWayland, {}, GnomeInputSources{UsAnthyGerman.sources, {{"ibus", "anthy"}}, {}}, {}},
         {"us,de", ",nodeadkeys", 0, "GNOME's input sources"}},
    Case{"GNOME: no xkb source at all falls through to localed",
         {GnomeWayland, {}, GnomeInputSources{{{"ibus", "anthy"}}, {}, {}}, LocaledKeyboard{"fr"}},
         {"fr", "", 0, "systemd-localed"}},
    Case{"GNOME's settings are not read in another desktop",
         {SwayWayland, {{"/etc/default/keyboard", DefaultKeyboard}}, UsAnthyGerman, {}},
         {"us,de", ",nodeadkeys", 0, "/etc/default/keyboard", "", "pc105"}},
    Case{"KDE: kxkbrc in XDG_CONFIG_HOME",
         {KdeWayland, {{"/home/u/cfg/kxkbrc", Kxkbrc}}, UsAnthyGerman, LocaledKeyboard{"fr"}},
         {"us,ru", ",phonetic", 0, "KDE's kxkbrc", "grp:alt_shift_toggle", "pc104"}},
    Case{"KDE: kxkbrc in ~/.config",
         {{{"XDG_CURRENT_DESKTOP", "KDE"}, {"DISPLAY", ":0"}, {"HOME", "/home/u"}},
          {{"/home/u/.config/kxkbrc", Kxkbrc}}, {}, {}},
         {"us,ru", ",phonetic", 0, "KDE's kxkbrc", "grp:alt_shift_toggle", "pc104"}},
    Case{"KDE: layouts Plasma does not manage are left to localed",
         {KdeWayland, {{"/home/u/cfg/kxkbrc", "[Layout]\nLayoutList=us,ru\nUse=false\n"}}, {},
          LocaledKeyboard{"fr", "bepo", "pc105", "caps:escape"}},
         {"fr", "bepo", 0, "systemd-localed", "caps:escape", "pc105"}},
    Case{"KDE: options only when Plasma resets the system's",
         {KdeWayland, {{"/home/u/cfg/kxkbrc", "[Layout]\nLayoutList=de\nUse=true\nOptions=caps:none\n"}}, {}, {}},
         {"de", "", 0, "KDE's kxkbrc"}},
    Case{"localed when the desktop keeps no layout",
         {SwayWayland, {{"/etc/default/keyboard", DefaultKeyboard}}, {}, LocaledKeyboard{"de", "nodeadkeys"}},
         {"de", "nodeadkeys", 0, "systemd-localed"}},
    Case{"/etc/default/keyboard, quoted either way",
         {SwayWayland, {{"/etc/default/keyboard", DefaultKeyboard}}, {}, {}},
         {"us,de", ",nodeadkeys", 0, "/etc/default/keyboard", "", "pc105"}},
    Case{"an empty setting falls through",
         {With(SwayWayland, Var{"XKB_DEFAULT_LAYOUT", ""}), {{"/etc/default/keyboard", DefaultKeyboard}}, {},
          LocaledKeyboard{""}},
         {"us,de", ",nodeadkeys", 0, "/etc/default/keyboard", "", "pc105"}},
    Case{"the text console reads the console's keymap file, not the desktop's or localed's X11 settings",
         {{{"XDG_SESSION_TYPE", "tty"}, {"XDG_CURRENT_DESKTOP", "GNOME"}, {"WAYLAND_DISPLAY", "wayland-1"}},
          {{"/etc/default/keyboard", DefaultKeyboard}}, UsAnthyGerman, LocaledKeyboard{"de"},
          CompositorKeymap{KeymapText("fr"), 0, nullptr}},
         {"us,de", ",nodeadkeys", 0, "/etc/default/keyboard", "", "pc105", true}},
    Case{"sway: the compositor's keymap and group, before localed and the file",
         {SwayWayland, {{"/etc/default/keyboard", DefaultKeyboard}}, {}, LocaledKeyboard{"fr"},
          CompositorKeymap{KeymapText("de,us"), 1, nullptr}},
         {"German,English (US)", ",", 1, "the Wayland compositor"}},
    Case{"GNOME's own settings come before the compositor's keymap",
         {GnomeWayland, {}, UsAnthyGerman, {}, CompositorKeymap{KeymapText("fr"), 0, nullptr}},
         {"us,de", ",nodeadkeys", 1, "GNOME's input sources", "compose:ralt"}},
    Case{"a compositor keymap that does not compile falls through",
         {SwayWayland, {}, {}, LocaledKeyboard{"fr"}, CompositorKeymap{"xkb_keymap { nonsense", 0, nullptr}},
         {"fr", "", 0, "systemd-localed"}},
    Case{"more layouts than a keymap holds: only the current one",
         {GnomeWayland, {},
          GnomeInputSources{{{"xkb", "us"}, {"xkb", "de"}, {"xkb", "fr"}, {"xkb", "ru"}, {"xkb", "gr"}},
                            {{"xkb", "gr"}}, {}},
          {}},
         {"gr", "", 0, "GNOME's input sources"}}));

// On the text console the kernel's own keymap is the one the console types
// with: it comes before /etc/default/keyboard, after the user's own
// override; a desktop session never reads it.
TEST(SessionKeyboardConsole, TheKernelsKeymapOnTheConsoleOnly) {
    struct Row {
        const char* name;
        std::map<std::string, std::string> environment;
        const char* source;
    };
    // The second row has no variables at all: without a sign of a display the session counts as
    // the text console.
    const Row rows[] = {
        {"the console", {{"XDG_SESSION_TYPE", "tty"}}, "the kernel's console keymap"},
        {"the console with nothing set", {}, "the kernel's console keymap"},
        {"XKB_DEFAULT_LAYOUT still overrides it", {{"XDG_SESSION_TYPE", "tty"}, {"XKB_DEFAULT_LAYOUT", "fr"}},
         "XKB_DEFAULT_LAYOUT"},
        {"a desktop session", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, "/etc/default/keyboard"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The file is present in every row, so it would win if the kernel's keymap were not asked
        // first on the console.
        FakeKeyboardSettings settings(row.environment, {{"/etc/default/keyboard", "XKBLAYOUT=\"us\"\n"}});
        // Set for the desktop row too, where it must be ignored.
        settings.console = testing::ConsoleKeymapFromXkb("de");
        const SessionKeyboard keyboard = FindSessionKeyboard(settings);
        EXPECT_EQ(keyboard.source, row.source);
        // The kernel's keymap is handed on as keymap text, while the other sources here give
        // layout names and leave the text empty. The check therefore holds in both directions.
        EXPECT_EQ(!keyboard.keymapText.empty(), std::string(row.source) == "the kernel's console keymap");
    }
    FakeKeyboardSettings console(std::map<std::string, std::string>{{"XDG_SESSION_TYPE", "tty"}});
    console.console = testing::ConsoleKeymapFromXkb("de");
    // There are no layout names to show for a kernel keymap, so the description says "console" in
    // their place.
    EXPECT_EQ(FindSessionKeyboard(console).Describe(), "console from the kernel's console keymap");
    // A keymap that cannot be read leaves the file's layout.
    FakeKeyboardSettings unread({{"XDG_SESSION_TYPE", "tty"}}, {{"/etc/default/keyboard", "XKBLAYOUT=\"de\"\n"}});
    // No console keymap was set on this fake, which stands for a failed read; the search then goes
    // on to the file.
    EXPECT_EQ(FindSessionKeyboard(unread).Describe(), "de from /etc/default/keyboard");
}

// The kernel's entries as KDGKBENT gives them after loadkeys, and the
// keysyms they type.
TEST(SessionKeyboardConsole, KernelEntriesAreTheirCharactersDeadKeysAndShifts) {
    const struct {
        // For plain entries the high byte is the type and the low byte the value: 0x0B7A is type
        // 0x0B, a letter, with value 0x7A, "z". Unicode entries are the code point XOR 0xF000, so
        // 0xD0AC gives back 0x20AC.
        std::uint16_t entry;
        // Shift and AltGr keep a keysym because they select what other keys type. Entries that
        // type no character, Ctrl and F1 among them, give NoSymbol.
        std::uint32_t keysym;
    } rows[] = {
        {0x0B7A, XKB_KEY_z},                 // KT_LETTER z
        {0x0BE4, XKB_KEY_adiaeresis},        // KT_LETTER ä (Latin-1)
        {0x0031, XKB_KEY_1},                 // KT_LATIN 1
        {0x00A7, XKB_KEY_section},           // KT_LATIN §
        {0xD0AC, XKB_KEY_EuroSign},          // Unicode U+20AC, XOR 0xF000
        {0xF040, XKB_KEY_at},                // Unicode U+0040
        {0x0402, XKB_KEY_dead_circumflex},   // KT_DEAD
        {0x0701, XKB_KEY_ISO_Level3_Shift},  // KT_SHIFT AltGr
        {0x0700, XKB_KEY_Shift_L},           // KT_SHIFT Shift
        {0x007F, XKB_KEY_NoSymbol},          // Delete, a control character
        {0x0200, XKB_KEY_NoSymbol},          // K_HOLE
        {0x0100, XKB_KEY_NoSymbol},          // F1
        {0x0702, XKB_KEY_NoSymbol},          // Ctrl
    };
    // The entry is printed in hexadecimal to match the table when a row fails.
    for (const auto& row : rows) EXPECT_EQ(ConsoleEntryKeysym(row.entry), row.keysym) << std::hex << row.entry;
}

// Ctrl+Shift+U only where an input method that reads it is known to run.
TEST(SessionKeyboardUnicodeInput, OnlyWhereIbusOrGtksOwnInputMethodIsKnownToRun) {
    const struct {
        const char* name;
        std::map<std::string, std::string> environment;
        // IBus being on the session bus is a hint separate from the variables. It is enough for
        // GNOME on X11 but not for GNOME on Wayland, where a toolkit must also have been told to
        // use IBus.
        bool ibusOnBus;
        // False is the answer when in doubt: with no input method to read it, Ctrl+Shift+U would
        // reach the program as an ordinary shortcut.
        bool expected;
    } cases[] = {
        {"nothing known", SwayWayland, false, false},
        {"GTK_IM_MODULE=ibus", With(SwayWayland, Var{"GTK_IM_MODULE", "ibus"}), false, true},
        {"QT_IM_MODULE=ibus", With(SwayWayland, Var{"QT_IM_MODULE", "ibus"}), false, true},
        {"XMODIFIERS names IBus", With(SwayWayland, Var{"XMODIFIERS", "@im=ibus"}), false, true},
        {"GTK's own input method", With(SwayWayland, Var{"GTK_IM_MODULE", "gtk-im-context-simple"}), false, true},
        {"another input method", With(SwayWayland, Var{"GTK_IM_MODULE", "fcitx"}), false, false},
        {"IBus on the session bus (GNOME on X11 starts it)",
         {{"XDG_CURRENT_DESKTOP", "GNOME"}, {"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, true, true},
        // The Shell hands the keys to IBus, whose own Unicode entry then
        // takes every key after Ctrl+Shift+U.
        {"not IBus through GNOME Shell on Wayland", GnomeWayland, true, false},
        {"GNOME on Wayland, GTK told to use IBus", With(GnomeWayland, Var{"GTK_IM_MODULE", "ibus"}), true, true},
        {"never on the console", {{"XDG_SESSION_TYPE", "tty"}, {"GTK_IM_MODULE", "ibus"}}, true, false},
    };
    for (const auto& c : cases) {
        FakeKeyboardSettings settings(c.environment);
        // Set apart from the environment, so the last row can give both hints, the bus and
        // GTK_IM_MODULE, and still expect false on the console.
        settings.ibusOnBus = c.ibusOnBus;
        EXPECT_EQ(FindSessionKeyboard(settings).unicodeInput, c.expected) << c.name;
    }
}

// pam_systemd says "tty" for a compositor started from a text login: the
// compositor that answers decides, with the desktop's layout and input method.
TEST(SessionKeyboardTextConsole, ACompositorThatAnswersOutweighsATtySessionType) {
    // The session type says "tty" while WAYLAND_DISPLAY names a compositor. GNOME's sources and
    // the file are both there, so the source found tells which way the session was judged.
    FakeKeyboardSettings settings(
        {{"XDG_SESSION_TYPE", "tty"}, {"XDG_CURRENT_DESKTOP", "GNOME"}, {"WAYLAND_DISPLAY", "wayland-1"}},
        {{"/etc/default/keyboard", DefaultKeyboard}}, UsAnthyGerman);
    settings.ibusOnBus = true;
    // Says that the display server named by the environment answers, which is what turns this
    // "tty" session into a desktop one.
    settings.displayServer = true;
    SessionKeyboard keyboard = FindSessionKeyboard(settings);
    EXPECT_FALSE(keyboard.textConsole);
    EXPECT_EQ(keyboard.source, "GNOME's input sources");
    EXPECT_EQ(keyboard.LayoutNames(), "us,de");
    // In GNOME on Wayland the Shell passes keys through IBus when it runs, so IBus on the bus is
    // enough to set this.
    EXPECT_TRUE(keyboard.ibusInKeyPath);

    // Nothing else changes between the two lookups, so this flag alone moves the result from
    // GNOME's sources to the console's file.
    settings.displayServer = false;  // the variable outlived its compositor
    keyboard = FindSessionKeyboard(settings);
    EXPECT_TRUE(keyboard.textConsole);
    EXPECT_EQ(keyboard.source, "/etc/default/keyboard");
}

// A watch that never reports a switch. The tests compare just the pointer, to see which watch was
// handed on.
struct NoChange final : LayoutWatch {
    std::optional<SessionKeyboard> Changed(const SessionKeyboard&) override { return std::nullopt; }
};

// The desktop's current layout at start, and its watch for later switches:
// KDE Plasma's org.kde.keyboard, GNOME's input sources.
TEST(SessionKeyboardWatch, TheDesktopsCurrentLayoutAndItsWatch) {
    FakeKeyboardSettings kde(KdeWayland, {{"/home/u/cfg/kxkbrc", Kxkbrc}}, UsAnthyGerman, LocaledKeyboard{"fr"});
    // Index 1 in kxkbrc's "us,ru" is ru. The file itself does not say which layout is current, so
    // without this answer the first one is taken.
    kde.kdeCurrent = 1;
    kde.kdeWatch = std::make_shared<NoChange>();
    // Both desktops' watches are on offer, so the comparison below shows that the one belonging to
    // the session's desktop is picked.
    kde.gnomeWatch = std::make_shared<NoChange>();
    SessionKeyboard keyboard = FindSessionKeyboard(kde);
    EXPECT_EQ(keyboard.activeLayout, 1u) << "ru, as Plasma says";
    EXPECT_EQ(keyboard.watch, kde.kdeWatch);
    // With two layouts the valid indexes are 0 and 1; an index of 7 falls back to 0 instead of
    // pointing past the list.
    kde.kdeCurrent = 7;  // more than kxkbrc lists
    EXPECT_EQ(FindSessionKeyboard(kde).activeLayout, 0u);

    FakeKeyboardSettings gnome(GnomeWayland, {}, UsAnthyGerman);
    gnome.kdeWatch = std::make_shared<NoChange>();
    gnome.gnomeWatch = std::make_shared<NoChange>();
    EXPECT_EQ(FindSessionKeyboard(gnome).watch, gnome.gnomeWatch);

    FakeKeyboardSettings sway(SwayWayland, {{"/etc/default/keyboard", DefaultKeyboard}});
    // On offer but not to be used, since the layout here comes from the file and not from GNOME.
    sway.gnomeWatch = std::make_shared<NoChange>();
    EXPECT_EQ(FindSessionKeyboard(sway).watch, nullptr) << "a file tells of no switch";
}

TEST(SessionKeyboardDescribe, NamesLayoutsVariantsTheOneTypedForAndTheSource) {
    SessionKeyboard keyboard;
    // A layout is a pair of name and variant. The variant is shown in parentheses, and with a
    // single layout there is no "typing for" part.
    keyboard.layouts = {{"de", "nodeadkeys"}};
    keyboard.source = "XKB_DEFAULT_LAYOUT";
    EXPECT_EQ(keyboard.Describe(), "de(nodeadkeys) from XKB_DEFAULT_LAYOUT");
    keyboard.layouts = {{"us", ""}, {"ru", ""}, {"de", ""}};
    // Counted from 0, so 1 picks ru out of us, ru and de. Empty variants add no parentheses.
    keyboard.activeLayout = 1;
    keyboard.source = "GNOME's input sources";
    EXPECT_EQ(keyboard.Describe(), "us,ru,de (typing for ru) from GNOME's input sources");
}

}  // namespace
}  // namespace drev
