#include "trace.h"

#include <charconv>

namespace drev::replay {
namespace {

constexpr std::string_view Blanks = " \t";
constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// The words of one line, comment removed.
std::vector<std::string_view> WordsOf(std::string_view line) {
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while ((at = line.find_first_not_of(Blanks, at)) != std::string_view::npos) {
        std::size_t end = line.find_first_of(Blanks, at);
        if (end == std::string_view::npos) end = line.size();
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// One character of a word as the message shows it: a whole UTF-8 sequence,
// or \xNN for a byte that is not printable.
std::string ShownCharacter(std::string_view word, std::size_t at, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(word[at]);
    length = 1;
    if (lead >= 0x80) {
        while (at + length < word.size() && (static_cast<unsigned char>(word[at + length]) & 0xC0) == 0x80)
            ++length;
        if (lead >= 0xC0 && length > 1) return std::string(word.substr(at, length));
    }
    if (lead < 0x20 || lead >= 0x7F) {
        static constexpr char Hex[] = "0123456789ABCDEF";
        length = 1;
        return std::string("\\x") + Hex[lead >> 4] + Hex[lead & 0xF];
    }
    return std::string(1, static_cast<char>(lead));
}

std::optional<std::string> ReadKeys(std::string_view keys, TraceLine& tick) {
    if (keys.empty()) return "the keys are missing before the repeat count";
    if (keys == "-") return std::nullopt;
    for (std::size_t at = 0; at < keys.size();) {
        const char c = keys[at];
        const bool upper = c >= 'A' && c <= 'F';
        const bool lower = c >= 'a' && c <= 'f';
        if (!upper && !lower) {
            if (c == '-') return "'-' means no key and stands alone";
            std::size_t length = 1;
            return "unknown key '" + ShownCharacter(keys, at, length) +
                   "': keys are A to F (held), a to f (bouncing), or - for none";
        }
        const int index = upper ? c - 'A' : c - 'a';
        if (tick.keys[index] != Contact::Open)
            return std::string("key ") + static_cast<char>('A' + index) + " is named twice";
        tick.keys[index] = upper ? Contact::Closed : Contact::Bouncing;
        ++at;
    }
    return std::nullopt;
}

std::optional<std::string> ReadRepeat(std::string_view word, TraceLine& tick) {
    const std::string_view digits = word.substr(1);  // after the '*'
    long count = 0;
    const auto [end, fault] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    const bool wellFormed = !digits.empty() && digits.front() >= '0' && digits.front() <= '9' &&
                            fault == std::errc() && end == digits.data() + digits.size();
    if (!wellFormed || count < 1 || count > MaxRepeat)
        return "bad repeat count '" + std::string(word) + "': write *N with N from 1 to " +
               std::to_string(MaxRepeat);
    tick.repeat = count;
    return std::nullopt;
}

std::optional<std::string> ReadLine(const std::vector<std::string_view>& words, TraceLine& tick) {
    std::string_view keys = words[0];
    std::size_t nextWord = 1;
    if (auto star = keys.find('*'); star != std::string_view::npos) {
        if (auto fault = ReadKeys(keys.substr(0, star), tick)) return fault;
        if (auto fault = ReadRepeat(keys.substr(star), tick)) return fault;
    } else {
        if (auto fault = ReadKeys(keys, tick)) return fault;
        if (words.size() > 1 && words[1].front() == '*') {
            if (auto fault = ReadRepeat(words[1], tick)) return fault;
            nextWord = 2;
        }
    }
    if (words.size() > nextWord)
        return "unexpected '" + std::string(words[nextWord]) +
               "' after the keys: a line holds the keys and an optional *N only";
    return std::nullopt;
}

}  // namespace

long long Trace::TickCount() const {
    long long count = 0;
    for (const TraceLine& line : lines) count += line.repeat;
    return count;
}

ParseResult ParseTrace(std::string_view text) {
    if (text.starts_with(Utf8ByteOrderMark)) text.remove_prefix(Utf8ByteOrderMark.size());
    ParseResult result;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);

        const auto words = WordsOf(line);
        if (words.empty()) continue;
        TraceLine tick;
        tick.lineNumber = lineNumber;
        if (auto fault = ReadLine(words, tick)) {
            result.trace.lines.clear();
            result.error = TraceError{lineNumber, *fault};
            return result;
        }
        result.trace.lines.push_back(tick);
    }
    return result;
}

}  // namespace drev::replay
