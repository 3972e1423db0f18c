#include "windows/accessibility/status_words.h"

#include "engine/text/cp1252.h"
#include "engine/status_texts.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace drev {
namespace {

struct StatusWords {
    std::string_view text;  // as the engine prints it
    const char* words;
};

// Braille mode heads the words; the rest follow in the order of the line.
constexpr StatusWords SaidFirst{status::BrailleModeOn, "Braille mode"};

constexpr StatusWords Table[] = {
    {status::Letters, "Letters"},
    {status::ShiftLetters, "Letters"},  // the Shift item says Shift
    {status::Capitals, "Capitals"},
    {status::SymbolsOverLetters, "Letters"},
    {status::SymbolsOverCapitals, "Capitals"},
    {status::SymbolsLocked, "Symbols locked"},
    {status::Numbers, "Numbers"},
    {status::NumbersLetter, "Numbers, next chord a letter"},
    {status::NumbersCapital, "Numbers, next chord a capital letter"},
    {status::FunctionKeys, "Function keys"},
    {status::BrailleLetters, "letters"},
    {status::BrailleCapital, "capitals"},
    {status::BrailleNumbers, "numbers"},
    {status::ShiftOn, "Shift"},
    {status::CapsOn, "Caps lock"},
    {status::SymbolsOnce, "Symbols once"},
    {status::SymbolsOn, "Symbols locked"},
    {status::GameControlsOn, "Game controls"},
    {status::CtrlOn, "Control"},
    {status::AltOn, "Alt"},
    SaidFirst,
};

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The table's longest text that stands at the start of rest.
const StatusWords* LongestAt(std::string_view rest) {
    const StatusWords* best = nullptr;
    for (const StatusWords& row : Table)
        if (rest.starts_with(Trimmed(row.text)) && (best == nullptr || Trimmed(row.text).size() > Trimmed(best->text).size()))
            best = &row;
    return best;
}

// The text at the start of rest, if it ends where the line's next item
// begins: items stand side by side without a separator ("SymbolsCAPS ").
const StatusWords* MatchAt(std::string_view rest) {
    const StatusWords* row = LongestAt(rest);
    if (row == nullptr) return nullptr;
    const std::string_view after = rest.substr(Trimmed(row->text).size());
    return after.empty() || after.front() == ' ' || LongestAt(after) != nullptr ? row : nullptr;
}

}  // namespace

std::string StatusLineInWords(const Cp1252String& line) {
    std::vector<std::string> words;
    const auto say = [&words](std::string said) {
        if (std::find(words.begin(), words.end(), said) == words.end()) words.push_back(std::move(said));
    };
    bool braille = false;
    std::string_view rest = line;
    while (!(rest = Trimmed(rest)).empty()) {
        std::size_t length = 0;
        if (const StatusWords* row = MatchAt(rest)) {
            length = Trimmed(row->text).size();
            if (row->text == SaidFirst.text)
                braille = true;
            else
                say(row->words);
        } else {
            length = std::min(rest.find(' '), rest.size());
            say(Cp1252ToUtf8(rest.substr(0, length)));
        }
        rest.remove_prefix(length);
    }
    if (braille) words.insert(words.begin(), SaidFirst.words);
    std::string joined;
    for (const std::string& said : words) joined += (joined.empty() ? "" : ", ") + said;
    return joined;
}

}  // namespace drev
