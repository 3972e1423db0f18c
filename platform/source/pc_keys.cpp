/*
 * Finds a toggle key by name, lower-casing only the caller's text, as the table's names are lower
 * case already.
 */
#include "platform/source/pc_keys.h"

#include <algorithm>
#include <cctype>

namespace drev {

std::optional<ToggleKey> FindToggleKey(std::string_view name) {
    // The cast matters: tolower is undefined for negative char values other than EOF.
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    for (const ToggleKey& key : ToggleKeys)
        if (std::ranges::equal(key.name, name, {}, {}, lower)) return key;
    return std::nullopt;
}

}  // namespace drev
