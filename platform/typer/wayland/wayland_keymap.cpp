#include "platform/typer/wayland/wayland_keymap.h"

#include "platform/typer/layout/named_keysyms.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace drev {
namespace {

// XKB numbers keys as X does: the Linux code plus 8.
constexpr std::uint32_t XkbOffset = 8;

// Shift, Ctrl and Alt: their keys and the real modifiers they set, whose
// bits in a mask are fixed by XKB (Shift 0, Lock 1, Control 2, Mod1 3).
struct ModifierEntry {
    std::uint32_t key;
    xkb_keysym_t keysym;
    const char* xkbModifier;
    std::uint32_t mask;
};
constexpr std::array<ModifierEntry, 3> ModifierKeys = {{
    {KEY_LEFTSHIFT, XKB_KEY_Shift_L, "Shift", 1u << 0},
    {KEY_LEFTCTRL, XKB_KEY_Control_L, "Control", 1u << 2},
    {KEY_LEFTALT, XKB_KEY_Alt_L, "Mod1", 1u << 3},
}};

// Each named key where a PC keyboard has it, in the order of NamedKey.
// Clear is the keypad's 5, which gives Clear without Num Lock on other
// systems; the kernel's own KEY_CLEAR (355) is beyond what X clients take.
constexpr std::array<std::uint32_t, 35> NamedKeyCodes = {
    KEY_BACKSPACE, KEY_TAB, KEY_ENTER, KEY_ESC, KEY_INSERT, KEY_DELETE,
    KEY_HOME, KEY_END, KEY_PAGEUP, KEY_PAGEDOWN,
    KEY_LEFT, KEY_UP, KEY_RIGHT, KEY_DOWN,
    KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8,
    KEY_F9, KEY_F10, KEY_F11, KEY_F12, KEY_F13, KEY_F14, KEY_F15, KEY_F16,
    KEY_HELP, KEY_NUMLOCK, KEY_SCROLLLOCK, KEY_SYSRQ, KEY_KP5,
};
static_assert(NamedKeyCodes.size() == NamedKeysyms.size());

// The printable ASCII characters on the keys of a US keyboard: the plain
// character, then the one with Shift.
constexpr std::array<std::pair<std::uint32_t, std::string_view>, 48> AsciiKeys = {{
    {KEY_GRAVE, "`~"}, {KEY_1, "1!"}, {KEY_2, "2@"}, {KEY_3, "3#"}, {KEY_4, "4$"},
    {KEY_5, "5%"}, {KEY_6, "6^"}, {KEY_7, "7&"}, {KEY_8, "8*"}, {KEY_9, "9("},
    {KEY_0, "0)"}, {KEY_MINUS, "-_"}, {KEY_EQUAL, "=+"},
    {KEY_Q, "qQ"}, {KEY_W, "wW"}, {KEY_E, "eE"}, {KEY_R, "rR"}, {KEY_T, "tT"},
    {KEY_Y, "yY"}, {KEY_U, "uU"}, {KEY_I, "iI"}, {KEY_O, "oO"}, {KEY_P, "pP"},
    {KEY_LEFTBRACE, "[{"}, {KEY_RIGHTBRACE, "]}"}, {KEY_BACKSLASH, "\\|"},
    {KEY_A, "aA"}, {KEY_S, "sS"}, {KEY_D, "dD"}, {KEY_F, "fF"}, {KEY_G, "gG"},
    {KEY_H, "hH"}, {KEY_J, "jJ"}, {KEY_K, "kK"}, {KEY_L, "lL"},
    {KEY_SEMICOLON, ";:"}, {KEY_APOSTROPHE, "'\""},
    {KEY_Z, "zZ"}, {KEY_X, "xX"}, {KEY_C, "cC"}, {KEY_V, "vV"}, {KEY_B, "bB"},
    {KEY_N, "nN"}, {KEY_M, "mM"}, {KEY_COMMA, ",<"}, {KEY_DOT, ".>"}, {KEY_SLASH, "/?"},
    {KEY_SPACE, " "},
}};

// Keys for the characters outside the start, most harmless first: codes
// that name no key at all, then typing keys of other keyboards, the keypad
// and F17 to F24. Applications read the keysym; a few look at the key too,
// and none of these starts an action of its own (no media, power or
// input-method keys).
constexpr std::array<std::uint32_t, 37> SpareKeys = {
    84, 195, 196, 197, 198, 199,
    KEY_102ND, KEY_RO, KEY_YEN, KEY_KPCOMMA, KEY_KPJPCOMMA,
    KEY_KPASTERISK, KEY_KP7, KEY_KP8, KEY_KP9, KEY_KPMINUS, KEY_KP4, KEY_KP6, KEY_KPPLUS,
    KEY_KP1, KEY_KP2, KEY_KP3, KEY_KP0, KEY_KPDOT, KEY_KPSLASH, KEY_KPEQUAL, KEY_KPPLUSMINUS,
    KEY_KPLEFTPAREN, KEY_KPRIGHTPAREN,
    KEY_F17, KEY_F18, KEY_F19, KEY_F20, KEY_F21, KEY_F22, KEY_F23, KEY_F24,
};

// The groups a keymap may have; each spare key has a place in every one.
constexpr std::uint32_t Groups = 4;

// Control characters that are keys; the rest type nothing.
constexpr std::array<std::pair<char32_t, xkb_keysym_t>, 6> ControlCharacterKeys = {{
    {U'\b', XKB_KEY_BackSpace}, {U'\t', XKB_KEY_Tab}, {U'\n', XKB_KEY_Return},
    {U'\r', XKB_KEY_Return}, {0x1B, XKB_KEY_Escape}, {0x7F, XKB_KEY_Delete},
}};

std::string KeysymName(xkb_keysym_t keysym) {
    char name[64];
    xkb_keysym_get_name(keysym, name, sizeof name);
    return name;
}

std::string KeyName(std::uint32_t code) { return "<I" + std::to_string(code + XkbOffset) + ">"; }

bool IsCasePair(xkb_keysym_t plain, xkb_keysym_t shifted) {
    return plain != shifted && xkb_keysym_to_upper(plain) == shifted && xkb_keysym_to_lower(shifted) == plain;
}

}  // namespace

WaylandKeymap::WaylandKeymap() {
    for (const ModifierEntry& modifier : ModifierKeys) fixed_.push_back({modifier.key, modifier.keysym, XKB_KEY_NoSymbol});
    for (std::size_t i = 0; i < NamedKeyCodes.size(); ++i)
        fixed_.push_back({NamedKeyCodes[i], NamedKeysyms[i], XKB_KEY_NoSymbol});
    for (const auto& [code, characters] : AsciiKeys)
        fixed_.push_back({code, xkb_utf32_to_keysym(static_cast<unsigned char>(characters[0])),
                          characters.size() > 1 ? xkb_utf32_to_keysym(static_cast<unsigned char>(characters[1]))
                                                : XKB_KEY_NoSymbol});
    // Group by group, so that the first group fills first.
    for (std::uint32_t group = 0; group < Groups; ++group)
        for (std::uint32_t code : SpareKeys) spares_.push_back({code, group});
}

xkb_keysym_t WaylandKeymap::CharacterKeysym(char32_t character) {
    for (const auto& [control, keysym] : ControlCharacterKeys)
        if (character == control) return keysym;
    if (character < 0x20 || (character >= 0x7F && character < 0xA0)) return XKB_KEY_NoSymbol;
    return xkb_utf32_to_keysym(character);
}

std::uint32_t WaylandKeymap::ModifierKey(Modifier modifier) {
    return ModifierKeys[static_cast<std::size_t>(modifier)].key;
}

std::uint32_t WaylandKeymap::ModifierMask(Modifier modifier) {
    return ModifierKeys[static_cast<std::size_t>(modifier)].mask;
}

std::optional<Modifier> WaylandKeymap::ModifierOfKey(std::uint32_t key) {
    for (std::size_t i = 0; i < ModifierKeys.size(); ++i)
        if (ModifierKeys[i].key == key) return static_cast<Modifier>(i);
    return std::nullopt;
}

std::size_t WaylandKeymap::SpareKeyCount() { return SpareKeys.size() * Groups; }

std::optional<WaylandKeymap::Place> WaylandKeymap::Find(xkb_keysym_t keysym) const {
    if (keysym == XKB_KEY_NoSymbol) return std::nullopt;
    for (const Key& key : fixed_) {
        if (key.plain == keysym) return Place{key.code, false};
        if (key.shifted == keysym) return Place{key.code, true};
    }
    for (const Spare& spare : spares_) {
        if (spare.plain == keysym) return Place{spare.code, false, spare.group};
        if (spare.shifted == keysym) return Place{spare.code, true, spare.group};
    }
    return std::nullopt;
}

WaylandKeymap::Place WaylandKeymap::Provide(xkb_keysym_t keysym) {
    ++uses_;
    if (const auto found = Find(keysym)) {
        for (Spare& spare : spares_)
            if (spare.code == found->key && spare.group == found->group) spare.lastUse = uses_;
        return *found;
    }

    // An unbound key has lastUse 0, so it is taken before any bound one.
    Spare& spare = *std::min_element(spares_.begin(), spares_.end(),
                                     [](const Spare& a, const Spare& b) { return a.lastUse < b.lastUse; });
    const xkb_keysym_t lower = xkb_keysym_to_lower(keysym);
    const xkb_keysym_t upper = xkb_keysym_to_upper(keysym);
    if (lower != upper && (keysym == lower || keysym == upper)) {
        spare.plain = lower;
        spare.shifted = upper;
    } else {
        spare.plain = keysym;
        spare.shifted = XKB_KEY_NoSymbol;
    }
    spare.lastUse = uses_;
    changed_ = true;
    return {spare.code, spare.shifted == keysym, spare.group};
}

// A place last used within the batch is pinned: taking it would change a
// key the batch still types.
std::size_t WaylandKeymap::ProvideBatch(const std::vector<xkb_keysym_t>& keysyms, std::size_t from) {
    const std::uint64_t batchStart = uses_ + 1;
    for (std::size_t i = from; i < keysyms.size(); ++i) {
        const xkb_keysym_t keysym = keysyms[i];
        if (keysym == XKB_KEY_NoSymbol) continue;
        if (!Find(keysym)) {
            const Spare& oldest = *std::min_element(
                spares_.begin(), spares_.end(), [](const Spare& a, const Spare& b) { return a.lastUse < b.lastUse; });
            if (oldest.lastUse >= batchStart && i > from) return i;
        }
        Provide(keysym);
    }
    return keysyms.size();
}

bool WaylandKeymap::TakeChanged() { return std::exchange(changed_, false); }

std::string WaylandKeymap::Text() const {
    // Each key's groups in order; a spare key's unused groups before a
    // used one stay empty.
    struct Line {
        std::uint32_t code;
        std::vector<Key> groups;
    };
    std::vector<Line> lines;
    for (const Key& key : fixed_) lines.push_back({key.code, {key}});
    for (const Spare& spare : spares_) {
        if (spare.plain == XKB_KEY_NoSymbol) continue;
        auto line = std::find_if(lines.begin(), lines.end(), [&](const Line& l) { return l.code == spare.code; });
        if (line == lines.end()) line = lines.insert(lines.end(), {spare.code, {}});
        if (line->groups.size() <= spare.group) line->groups.resize(spare.group + 1, {spare.code, XKB_KEY_NoSymbol, XKB_KEY_NoSymbol});
        line->groups[spare.group] = {spare.code, spare.plain, spare.shifted};
    }
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.code < b.code; });

    std::string keycodes, symbols;
    for (const Line& line : lines) {
        const std::string name = KeyName(line.code);
        keycodes += "    " + name + " = " + std::to_string(line.code + XkbOffset) + ";\n";
        std::string types, levels;
        for (std::size_t g = 0; g < line.groups.size(); ++g) {
            const Key& key = line.groups[g];
            const char* type = key.shifted == XKB_KEY_NoSymbol     ? "ONE_LEVEL"
                               : IsCasePair(key.plain, key.shifted) ? "ALPHABETIC"
                                                                    : "TWO_LEVEL";
            // One group needs no group names, which keeps the text short.
            const std::string group = line.groups.size() == 1 ? "" : "[Group" + std::to_string(g + 1) + "]";
            types += "type" + group + " = \"" + type + "\", ";
            levels += (g == 0 ? "" : ", ") + (group.empty() ? std::string() : "symbols" + group + " = ") + "[ " +
                      KeysymName(key.plain);
            if (key.shifted != XKB_KEY_NoSymbol) levels += ", " + KeysymName(key.shifted);
            levels += " ]";
        }
        symbols += "    key " + name + " { " + types + levels + " };\n";
    }
    for (const ModifierEntry& modifier : ModifierKeys)
        symbols += "    modifier_map " + std::string(modifier.xkbModifier) + " { " + KeyName(modifier.key) + " };\n";

    return "xkb_keymap {\n"
           "  xkb_keycodes \"drev-keyboard\" {\n"
           "    minimum = 8;\n"
           "    maximum = 255;\n" +
           keycodes +
           "  };\n"
           // The standard key types and modifier actions, as every
           // layout's keymap has them: XWayland's keymap compiler refuses a
           // keymap without virtual modifiers, and crashes on Shift with
           // bare actions of our own.
           "  xkb_types \"drev-keyboard\" { include \"complete\" };\n"
           "  xkb_compat \"drev-keyboard\" { include \"complete\" };\n"
           "  xkb_symbols \"drev-keyboard\" {\n"
           "    name[Group1] = \"DREV Keyboard\";\n" +
           symbols +
           "  };\n"
           "};\n";
}

}  // namespace drev
