/*
 * Hands each key-string to the wrapped typer first, then announces it in words; the speaking flag
 * silences the announcement and leaves the typing as it is.
 */
#include "windows/accessibility/typed_speech.h"

#include "windows/accessibility/announcer.h"
#include "charts/chart_labels.h"
#include "engine/text/cp1252.h"
#include "engine/text/keystring.h"

#include <QString>

namespace drev {

void SpokenTyper::TypeKeyString(const Cp1252String& keyString) {
    typer_.TypeKeyString(keyString);
    Say(keyString);
}

void SpokenTyper::TypeUnicodeKeyString(std::string_view utf8) {
    typer_.TypeUnicodeKeyString(utf8);
    if (const std::optional<Cp1252String> keyString = Utf8ToCp1252(utf8)) {
        Say(*keyString);
        return;
    }
    // Say tests this flag itself, but text beyond Windows-1252 does not go through Say and needs
    // its own test.
    if (!speak_) return;
    // Characters beyond Windows-1252 (a Cyrillic or Greek table): their text.
    const ReadResult read = ReadUnicodeKeyString(utf8);
    std::string text;
    // Actions of other kinds are left out, so a key-string without characters leaves text empty
    // and announces nothing.
    for (const KeyAction& action : read.actions)
        if (action.kind == KeyAction::Kind::TypeChar) AppendUtf8(text, action.character);
    if (!text.empty()) Announce(QString::fromStdString(text));
}

void SpokenTyper::Say(const Cp1252String& keyString) const {
    if (!speak_ || keyString.empty()) return;
    const std::string words = charts::HeardText(keyString);
    if (words.empty() || words.back() == '+') return;  // a lone Shift, Ctrl or Alt: the mode change is said
    Announce(QString::fromStdString(words).trimmed());
}

}  // namespace drev
