/*
 * Turns trace text, given in pieces of any size, into a compact list of runs. TraceReader joins
 * the pieces into lines, ReadLine splits each into words, and ReadTick turns those into key states
 * and a repeat count, which Trace packs into 16-bit words. The helpers return a message on a fault
 * and nullopt when all is well. The first fault empties the trace and stops the reading; Finish
 * must be called at the end, both for a last line without a newline and to get the result.
 */
#include "tools/drev-replay/trace.h"

#include "engine/text/cp1252.h"

#include <array>
#include <charconv>
#include <limits>

namespace drev::replay {
namespace {

constexpr std::string_view Blanks = " \t";
constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::uint64_t MostTicksInOneRun = std::numeric_limits<std::uint32_t>::max();
// The key bits fill 12 of a word's 16 bits, which leaves four for the ticks: 15 at most.
constexpr std::uint16_t TicksInTheWord = 15;

// "128 MiB", or the bytes when that is not a whole number of MiB.
std::string SizeText(std::size_t bytes) {
    if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

std::string LineTooLong() {
    return "the line is longer than " + std::to_string(MaxLineBytes) + " bytes, the most a trace line may have";
}

// The first words of one line, comment removed: a line holds at most two,
// and a third is only ever quoted in a message.
struct Words {
    std::array<std::string_view, 3> word;
    std::size_t count = 0;
};

// The words are views into line, so its text must outlive them. "AD *2 # up" gives "AD" and "*2";
// the search stops after a third word.
Words WordsOf(std::string_view line) {
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    Words words;
    std::size_t at = 0;
    while (words.count < words.word.size() && (at = line.find_first_not_of(Blanks, at)) != std::string_view::npos) {
        std::size_t end = line.find_first_of(Blanks, at);
        if (end == std::string_view::npos) end = line.size();
        words.word[words.count++] = line.substr(at, end - at);
        at = end;
    }
    return words;
}

// The character at word[at] for a message: a whole UTF-8 character, or the
// one byte where none starts.
std::string_view CharacterAt(std::string_view word, std::size_t at) {
    std::size_t end = at;
    if (!DecodeUtf8(word, end)) end = at + 1;
    return word.substr(at, end - at);
}

std::optional<std::string> ReadKeys(std::string_view keys, KeyStates& tick) {
    if (keys.empty()) return "the keys are missing before the repeat count";
    // The key states arrive with no key set, so a lone - has nothing to change.
    if (keys == "-") return std::nullopt;
    for (std::size_t at = 0; at < keys.size(); ++at) {
        const char c = keys[at];
        const bool upper = c >= 'A' && c <= 'F';
        const bool lower = c >= 'a' && c <= 'f';
        if (!upper && !lower) {
            if (c == '-') return "'-' means no key and stands alone";
            return "unknown key '" + std::string(CharacterAt(keys, at)) +
                   "': keys are A to F (held), a to f (bouncing), or - for none";
        }
        const int index = upper ? c - 'A' : c - 'a';
        // A or a is bit 0, F or f is bit 5.
        const auto bit = static_cast<std::uint8_t>(1u << index);
        // Both sets are checked, so "Aa" is refused like "AA" and no key is ever both held and
        // bouncing.
        if ((tick.closed | tick.bouncing) & bit)
            return std::string("key ") + static_cast<char>('A' + index) + " is named twice";
        (upper ? tick.closed : tick.bouncing) |= bit;
    }
    return std::nullopt;
}

std::optional<std::string> ReadRepeat(std::string_view word, long& repeat) {
    const std::string_view digits = word.substr(1);  // after the '*'
    long count = 0;
    const auto [end, fault] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    // from_chars alone would take a minus sign and would stop quietly before trailing text, so the
    // first digit and the end are checked too: "*-5" and "*5x" are refused. A number too large for
    // long comes back as a fault.
    const bool wellFormed = !digits.empty() && digits.front() >= '0' && digits.front() <= '9' &&
                            fault == std::errc() && end == digits.data() + digits.size();
    if (!wellFormed || count < 1 || count > MaxRepeat)
        return "bad repeat count '" + std::string(word) + "': write *N with N from 1 to " +
               std::to_string(MaxRepeat);
    repeat = count;
    return std::nullopt;
}

// A '*' alone with a count as the next word ("A* 5"): the blank between
// them is the fault.
std::optional<std::string> BlankInRepeat(std::string_view star, const Words& words, std::size_t next) {
    if (star != "*" || words.count <= next) return std::nullopt;
    const std::string_view count = words.word[next];
    if (count.front() < '0' || count.front() > '9') return std::nullopt;
    return "a blank between '*' and its count '" + std::string(count) + "': write *" + std::string(count) +
           ", with no blank";
}

// Needs at least one word. The count may be joined to the keys, "AD*2", or be the second word, "AD
// *2"; nextWord is the first word that neither form has used.
std::optional<std::string> ReadTick(const Words& words, KeyStates& keys, long& repeat) {
    const std::string_view first = words.word[0];
    std::size_t nextWord = 1;
    if (auto star = first.find('*'); star != std::string_view::npos) {
        if (auto fault = ReadKeys(first.substr(0, star), keys)) return fault;
        // Asked before ReadRepeat, which would report only a bad count '*' for "A* 5".
        if (auto fault = BlankInRepeat(first.substr(star), words, 1)) return fault;
        if (auto fault = ReadRepeat(first.substr(star), repeat)) return fault;
    } else {
        if (auto fault = ReadKeys(first, keys)) return fault;
        if (words.count > 1 && words.word[1].front() == '*') {
            if (auto fault = BlankInRepeat(words.word[1], words, 2)) return fault;
            if (auto fault = ReadRepeat(words.word[1], repeat)) return fault;
            nextWord = 2;
        }
    }
    if (words.count > nextWord)
        return "unexpected '" + std::string(words.word[nextWord]) +
               "' after the keys: a line holds the keys and an optional *N only";
    return std::nullopt;
}

}  // namespace

// Keys are numbered from 1 to 6, so key 1 is bit 0.
Contact KeyStates::Of(int key) const {
    const auto bit = static_cast<std::uint8_t>(1u << (key - 1));
    if (closed & bit) return Contact::Closed;
    if (bouncing & bit) return Contact::Bouncing;
    return Contact::Open;
}

// The newest run is held back in last_ so that it can still grow: "AD*2" followed by "AD*3"
// becomes one run of 5 ticks. When the sum would no longer fit in 32 bits, a new run with the same
// keys begins.
void Trace::Append(KeyStates keys, std::uint64_t ticks) {
    ticks_ += ticks;
    if (last_.ticks > 0 && last_.keys == keys && last_.ticks + ticks <= MostTicksInOneRun) {
        last_.ticks += ticks;
        return;
    }
    if (last_.ticks > 0) Store(last_);
    last_ = {keys, ticks};
}

// Bits 0 to 5 are the held keys, 6 to 11 the bouncing ones and 12 to 15 the ticks. "AD*2" is 1 + 8
// for the keys and 2 << 12 for the ticks, so 0x2009.
void Trace::Store(const TraceRun& run) {
    const auto keys = static_cast<std::uint16_t>(run.keys.closed | run.keys.bouncing << 6);
    if (run.ticks <= TicksInTheWord) {
        words_.push_back(static_cast<std::uint16_t>(keys | run.ticks << 12));
        return;
    }
    // Zero in the top four bits marks the long form, since a stored run has at least one tick. The
    // count follows, low half first: 100000 ticks give 0x86A0, then 1.
    words_.push_back(keys);
    words_.push_back(static_cast<std::uint16_t>(run.ticks & 0xFFFF));
    words_.push_back(static_cast<std::uint16_t>(run.ticks >> 16));
}

void TraceReader::Refuse(long long lineNumber, std::string message) {
    // The first fault stands; later calls change nothing.
    if (result_.error) return;
    result_.trace = {};
    result_.error = TraceError{lineNumber, std::move(message)};
}

bool TraceReader::Read(std::string_view piece) {
    if (result_.error) return false;
    // bytesRead_ never passes maxBytes_, so the subtraction cannot wrap around.
    const bool tooLong = piece.size() > maxBytes_ - bytesRead_;
    // The part within the limit is still read, so a bad line in it is reported rather than the
    // trace's size.
    if (tooLong) piece = piece.substr(0, maxBytes_ - bytesRead_);
    bytesRead_ += piece.size();
    while (!piece.empty() && !result_.error) {
        const std::size_t end = piece.find('\n');
        if (end == std::string_view::npos) {
            // Checked before the text is added, so an endless line cannot make partial_ grow past
            // MaxLineBytes. lineNumber_ counts finished lines, hence the + 1.
            if (partial_.size() + piece.size() > MaxLineBytes) Refuse(lineNumber_ + 1, LineTooLong());
            else partial_ += piece;
            break;
        }
        if (partial_.empty()) {
            ReadLine(piece.substr(0, end));
        } else {
            partial_ += piece.substr(0, end);
            ReadLine(partial_);
            partial_.clear();
        }
        piece.remove_prefix(end + 1);
    }
    if (tooLong)
        Refuse(lineNumber_ + 1, "the trace goes on past " + SizeText(maxBytes_) +
                                    ", the most drev-replay reads; split it into shorter traces");
    return !result_.error;
}

ParseResult TraceReader::Finish() {
    if (!result_.error && !partial_.empty()) {
        ReadLine(partial_);
        partial_.clear();
    }
    // Moves the result out, so a reader serves for one trace.
    return std::move(result_);
}

void TraceReader::ReadLine(std::string_view line) {
    // Blank and comment lines are counted too, so that a message gives the line number an editor
    // shows.
    ++lineNumber_;
    if (line.size() > MaxLineBytes) {
        Refuse(lineNumber_, LineTooLong());
        return;
    }
    if (lineNumber_ == 1 && line.starts_with(Utf8ByteOrderMark)) line.remove_prefix(Utf8ByteOrderMark.size());
    // Lets files with CR LF line ends through; the CR has already counted towards the line's
    // length.
    if (line.ends_with('\r')) line.remove_suffix(1);
    const Words words = WordsOf(line);
    // A blank line is no tick at all, unlike -, which is a tick with no key held.
    if (words.count == 0) return;
    KeyStates keys;
    long repeat = 1;
    if (auto fault = ReadTick(words, keys, repeat)) {
        Refuse(lineNumber_, *fault);
        return;
    }
    result_.trace.Append(keys, static_cast<std::uint64_t>(repeat));
}

ParseResult ParseTrace(std::string_view text, std::size_t maxBytes) {
    TraceReader reader(maxBytes);
    // The returned bool can be ignored, because Finish hands over the same fault.
    reader.Read(text);
    return reader.Finish();
}

}  // namespace drev::replay
