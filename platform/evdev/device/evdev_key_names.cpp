/*
 * Translates between key names and Linux key codes through libevdev's tables, and reads a
 * comma-separated list of six keys in which the position decides the switch: the first name is A,
 * the sixth F. A name or list that cannot be used gives an empty optional, and the list parser
 * adds one line of text saying why.
 */
#include "evdev_key_names.h"

#include <libevdev/libevdev.h>
#include <linux/input.h>

#include <algorithm>
#include <cctype>

namespace drev {

std::optional<int> KeyCodeFromName(std::string_view name) {
    std::string upper(name);
    // Lets "key_a" find KEY_A. The unsigned char keeps a byte above 127 from reaching toupper as a
    // negative value, which is undefined.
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
    for (int code : codes) {
        if (!names.empty()) names += ' ';
        names += KeyName(code);
    }
    return names;
}

std::optional<ChordKeyCodes> ParseChordKeyList(std::string_view list, std::string& error) {
    ChordKeyCodes codes{};
    std::size_t count = 0;
    // The bound is <= so that an empty list or a trailing comma still yields an empty name and is
    // refused. At the last name comma equals the size, so start becomes size + 1 and the loop
    // ends.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view name = list.substr(start, comma - start);
        start = comma + 1;
        if (count == codes.size()) {
            error = "more than six keys";
            return std::nullopt;
        }
        const std::optional<int> code = KeyCodeFromName(name);
        if (!code) {
            error = name.empty() ? "an empty key name" : "no key is called '" + std::string(name) + "'";
            return std::nullopt;
        }
        // Searches the filled places alone, since the rest still hold 0.
        if (std::find(codes.begin(), codes.begin() + count, *code) != codes.begin() + count) {
            error = KeyName(*code) + " named twice";
            return std::nullopt;
        }
        codes[count++] = *code;
    }
    if (count != codes.size()) {
        error = "only " + std::to_string(count) + " of the six keys A to F";
        return std::nullopt;
    }
    return codes;
}

}  // namespace drev
