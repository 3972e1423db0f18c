/*
 * Sends each key-string to the wrapped typer or, while catching holds, into a list that grows
 * until EndTick clears it.
 */
#include "windows/chord_catcher.h"

#include "engine/text/cp1252.h"

namespace drev {

void ChordCatcher::TypeKeyString(const Cp1252String& keyString) {
    if (!Catching()) {
        typer_.TypeKeyString(keyString);
        return;
    }
    if (!keyString.empty()) caught_.push_back(keyString);
}

void ChordCatcher::TypeUnicodeKeyString(std::string_view utf8) {
    if (!Catching()) {
        typer_.TypeUnicodeKeyString(utf8);
        return;
    }
    // Empty text adds no entry, as in TypeKeyString.
    if (utf8.empty()) return;
    const std::optional<Cp1252String> keyString = Utf8ToCp1252(utf8);
    caught_.push_back(keyString ? *keyString : std::string(utf8));
}

}  // namespace drev
