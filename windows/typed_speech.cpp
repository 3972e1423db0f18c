#include "typed_speech.h"

#include "announcer.h"
#include "chart_labels.h"

#include <QString>

namespace drev {

void SpokenTyper::TypeKeyString(const Cp1252String& keyString) {
    typer_.TypeKeyString(keyString);
    if (!speak_ || keyString.empty() || (quiet && quiet())) return;
    const std::string words = charts::SpokenText(keyString);
    if (words.empty() || words.back() == '+') return;  // a lone Shift, Ctrl or Alt: the mode change is said
    Announce(QString::fromStdString(words).trimmed());
}

}  // namespace drev
