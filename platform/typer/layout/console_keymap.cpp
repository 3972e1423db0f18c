/*
 * Carries the Linux console's key table over into an xkb keymap. ReadConsoleKeymap copies the
 * kernel's entries, ConsoleEntryKeysym turns one entry into a keysym, and ConsoleKeymapText writes
 * the base keymap out as text and adds replacements for the keys the console defines. The base
 * supplies key names, types and the keys left alone, so the result is a whole keymap text; an
 * empty string means it could not be built.
 */
#include "platform/typer/layout/console_keymap.h"

#include <linux/kd.h>
#include <linux/keyboard.h>
#include <sys/ioctl.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace drev {
namespace {

// The kernel's key types, KT_LATIN to KT_BRL; an entry of a higher type is a
// Unicode character, stored as its code point XOR 0xF000.
constexpr unsigned KernelKeyTypes = 15;
// The euro sign, U+20AC, is stored as 0xD0AC; its high byte, 0xD0, is far above the kernel's
// types, and the same XOR gives 0x20AC back.
constexpr std::uint16_t UnicodeFlip = 0xF000;

// KT_DEAD's values, in the kernel's order: grave, acute, circumflex, tilde,
// diaeresis, cedilla.
constexpr std::array<xkb_keysym_t, 6> DeadKeysyms = {XKB_KEY_dead_grave,      XKB_KEY_dead_acute,
                                                     XKB_KEY_dead_circumflex, XKB_KEY_dead_tilde,
                                                     XKB_KEY_dead_diaeresis,  XKB_KEY_dead_cedilla};

xkb_keysym_t CharacterKeysym(std::uint32_t codePoint) {
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0)) return XKB_KEY_NoSymbol;  // control
    return xkb_utf32_to_keysym(codePoint);
}

// Dead keys count as characters here; only the two modifier keysyms and NoSymbol do not.
bool IsCharacter(xkb_keysym_t keysym) {
    return keysym != XKB_KEY_NoSymbol && keysym != XKB_KEY_ISO_Level3_Shift && keysym != XKB_KEY_Shift_L;
}

std::string KeysymName(xkb_keysym_t keysym) {
    char name[64];
    if (keysym == XKB_KEY_NoSymbol || xkb_keysym_get_name(keysym, name, sizeof name) <= 0) return "NoSymbol";
    return name;
}

}  // namespace

std::optional<ConsoleKeymap> ReadConsoleKeymap(int fd) {
    char type = 0;
    // The keyboard type itself is not used: the call succeeds only on a console, so it turns away
    // other descriptors before any table is read.
    if (fd < 0 || ioctl(fd, KDGKBTYPE, &type) != 0) return std::nullopt;
    ConsoleKeymap keymap;
    keymap.keys.resize(NR_KEYS);
    // Tables 0 to 3 are plain, Shift, AltGr and AltGr with Shift, the same order as the four
    // levels of an xkb key. An entry that cannot be read becomes a hole.
    for (unsigned table = 0; table < 4; ++table) {
        for (unsigned code = 0; code < NR_KEYS; ++code) {
            kbentry entry{static_cast<unsigned char>(table), static_cast<unsigned char>(code), K_HOLE};
            if (ioctl(fd, KDGKBENT, &entry) != 0) entry.kb_value = K_HOLE;
            keymap.keys[code][table] = entry.kb_value;
        }
    }
    return keymap;
}

std::uint32_t ConsoleEntryKeysym(std::uint16_t entry) {
    const unsigned type = KTYP(entry), value = KVAL(entry);
    // Must come before the switch, as a Unicode entry's high byte is part of the character and no
    // type. Below it, 0x0B61 is KT_LETTER with value 0x61, the letter a.
    if (type >= KernelKeyTypes) return CharacterKeysym(entry ^ UnicodeFlip);
    switch (type) {
    case KT_LATIN:
    case KT_LETTER:
        return CharacterKeysym(value);
    case KT_DEAD:
        return value < DeadKeysyms.size() ? DeadKeysyms[value] : XKB_KEY_NoSymbol;
    case KT_SHIFT:
        return value == KG_ALTGR ? XKB_KEY_ISO_Level3_Shift : value == KG_SHIFT ? XKB_KEY_Shift_L : XKB_KEY_NoSymbol;
    default:
        return XKB_KEY_NoSymbol;
    }
}

std::string ConsoleKeymapText(const ConsoleKeymap& console, xkb_keymap* base) {
    std::unique_ptr<char, decltype(&std::free)> written(xkb_keymap_get_as_string(base, XKB_KEYMAP_FORMAT_TEXT_V1),
                                                        std::free);
    if (!written) return {};
    std::string text = written.get();
    std::string keys;
    for (std::size_t code = 1; code < console.keys.size(); ++code) {
        // xkb key codes are the kernel's plus 8: kernel code 30 is looked up as 38. A code the
        // base has no name for cannot be written and is skipped.
        const char* name = xkb_keymap_key_get_name(base, static_cast<xkb_keycode_t>(code + 8));
        if (name == nullptr) continue;
        std::array<xkb_keysym_t, 4> levels{};
        bool character = false;
        for (std::size_t level = 0; level < 4; ++level) {
            levels[level] = ConsoleEntryKeysym(console.keys[code][level]);
            // A modifier counts only on the plain level, where it decides what the whole key is;
            // on the others it is blanked.
            if (level > 0 && !IsCharacter(levels[level])) levels[level] = XKB_KEY_NoSymbol;
            character = character || IsCharacter(levels[level]);
        }
        const xkb_keysym_t* baseSyms = nullptr;
        // baseSyms[0] may be read only after the count is found to be 1.
        const bool baseLevelThree = xkb_keymap_key_get_syms_by_level(base, static_cast<xkb_keycode_t>(code + 8), 0,
                                                                     0, &baseSyms) == 1 &&
                                    baseSyms[0] == XKB_KEY_ISO_Level3_Shift;
        const std::string key = "<" + std::string(name) + ">";
        // The type and the modifier map must change together: the keysym alone would not make the
        // key set the modifier that selects the other levels.
        if (levels[0] == XKB_KEY_ISO_Level3_Shift || levels[0] == XKB_KEY_Shift_L) {
            keys += "\treplace key " + key + " { type= \"ONE_LEVEL\", symbols[Group1]= [ " + KeysymName(levels[0]) +
                    " ] };\n\tmodifier_map " + (levels[0] == XKB_KEY_Shift_L ? "Shift" : "Mod5") + " { " + key +
                    " };\n";
        } else if (character || baseLevelThree) {
            // AltGr where the console has none would type nothing there.
            const bool letter = KTYP(console.keys[code][0]) == KT_LETTER;
            // The kernel marks with KT_LETTER the keys Caps Lock acts on; the semialphabetic type
            // keeps that for the first two levels, while FOUR_LEVEL ignores Caps Lock.
            keys += "\treplace key " + key + " { type= \"" +
                    (letter ? "FOUR_LEVEL_SEMIALPHABETIC" : "FOUR_LEVEL") + "\", symbols[Group1]= [ " +
                    KeysymName(levels[0]) + ", " + KeysymName(levels[1]) + ", " + KeysymName(levels[2]) + ", " +
                    KeysymName(levels[3]) + " ] };\n";
        }
    }
    // At the end of the symbols section, after the base's own keys.
    const std::size_t symbols = text.find("xkb_symbols");
    if (symbols == std::string::npos) return {};
    const std::size_t end = text.find("\n};", symbols);
    if (end == std::string::npos) return {};
    // The section's closing brace stands at the start of a line, unlike the indented ones inside
    // it; end + 1 puts the new lines after the line break and before that brace.
    text.insert(end + 1, keys);
    return text;
}

}  // namespace drev
