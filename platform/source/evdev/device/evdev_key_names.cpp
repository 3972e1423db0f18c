/*
 * Translates between key names and codes through libevdev's tables, and between a typed list and
 * the fixed array of chord keys. The array splits at ChordKeyCount: KeyNames prints the part
 * before it, BrailleKeyNames the part after, and ParseChordKeyList fills both from left to right.
 */
#include "platform/source/evdev/device/evdev_key_names.h"

#include <libevdev/libevdev.h>
#include <linux/input.h>

#include <algorithm>
#include <cctype>

namespace drev {

std::optional<int> KeyCodeFromName(std::string_view name) {
    std::string upper(name);
    // The lambda takes unsigned char because toupper is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const int code = libevdev_event_code_from_name_n(EV_KEY, upper.data(), upper.size());
    if (code < 0) return std::nullopt;
    return code;
}

std::string KeyName(int code) {
    if (const char* name = libevdev_event_code_get_name(EV_KEY, static_cast<unsigned>(code)))
        return name;
    return "key " + std::to_string(code);
}

std::string KeyNames(const ChordKeyCodes& codes) {
    std::string names;
    for (std::size_t k = 0; k < ChordKeyCount; ++k) {
        if (!names.empty()) names += ' ';
        names += KeyName(codes[k]);
    }
    return names;
}

std::string BrailleKeyNames(const ChordKeyCodes& codes) {
    static constexpr const char* Roles[] = {"space", "Backspace", "Enter"};
    std::string names;
    for (std::size_t k = ChordKeyCount; k < codes.size(); ++k) {
        if (codes[k] == 0) continue;
        if (!names.empty()) names += ", ";
        // Slot 6 takes role 0, space, and slot 8 takes role 2, Enter. The role comes from the
        // slot, so skipping an unnamed one does not shift the others.
        names += KeyName(codes[k]) + " as " + Roles[k - ChordKeyCount];
    }
    return names;
}

std::optional<ChordKeyCodes> ParseChordKeyList(std::string_view list, std::string& error) {
    ChordKeyCodes codes{};
    std::size_t count = 0;
    // The test is <= so that an empty list, or the nothing after a trailing comma, is still read
    // as a name and reported. After the last name, start becomes size + 1 and the loop ends.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view name = list.substr(start, comma - start);
        start = comma + 1;
        // Checked before the store below, so a tenth name never writes past the array.
        if (count == codes.size()) {
            error = "more than nine keys (A to F, space, Backspace, Enter)";
            return std::nullopt;
        }
        const std::optional<int> code = KeyCodeFromName(name);
        if (!code) {
            error = name.empty() ? "an empty key name" : "no key is called '" + std::string(name) + "'";
            return std::nullopt;
        }
        // Compares codes, not spellings, so "KEY_F13,key_f13" is a repeat. Only the slots filled
        // so far are searched.
        if (std::find(codes.begin(), codes.begin() + count, *code) != codes.begin() + count) {
            error = KeyName(*code) + " named twice";
            return std::nullopt;
        }
        codes[count++] = *code;
    }
    if (count < ChordKeyCount) {
        error = "only " + std::to_string(count) + " of the six keys A to F";
        return std::nullopt;
    }
    return codes;
}

}  // namespace drev
