/*
 * Judges a liblouis table by its metadata first and, if that does not rule it out, by trial
 * translations. ExamineLouisTable fills in language and kind either way; lou_getTable and then
 * ReadingProblem run only after the dots and direction checks pass. ReadingProblem sends a digit
 * and two cells through Forward and Back, and the first test to fail supplies the problem text.
 * Cells pass between those two as plain dot bits: Back adds the LOU_DOTS flag, Forward strips it.
 */
#include "platform/braille/louis_fitness.h"

#include "engine/text/cp1252.h"
#include "platform/braille/louis_log.h"

#include <liblouis.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace drev {
namespace {

// A key the table does not have comes back as null and becomes empty text. The string is the
// caller's to free, so it is copied first.
std::string Info(const std::string& table, const char* key) {
    char* owned = lou_getTableInfo(table.c_str(), key);
    std::string text = owned != nullptr ? owned : "";
    std::free(owned);
    return text;
}

// Cells as dot patterns, dot n bit n - 1 (dots 7 and 8 included).
std::vector<unsigned> Forward(const std::string& table, const std::u32string& text) {
    std::vector<widechar> in(text.begin(), text.end());
    // liblouis stops where the room ends, so each character gets eight cells, plus 16 for short
    // texts: "1" has room for 24. The call then sets outLength to the cells written.
    std::vector<widechar> out(text.size() * 8 + 16);
    int inLength = static_cast<int>(in.size());
    int outLength = static_cast<int>(out.size());
    if (in.empty() || lou_translateString(table.c_str(), in.data(), &inLength, out.data(), &outLength, nullptr,
                                          nullptr, dotsIO) == 0)
        return {};
    std::vector<unsigned> cells;
    for (auto cell = out.cbegin(); cell != out.cbegin() + outLength; ++cell) cells.push_back(*cell & 0xFF);
    return cells;
}

std::u32string Back(const std::string& table, const std::vector<unsigned>& cells) {
    std::vector<widechar> in;
    for (const unsigned cell : cells) in.push_back(static_cast<widechar>(LOU_DOTS | cell));
    std::vector<widechar> out(cells.size() * 16 + 16);
    int inLength = static_cast<int>(in.size());
    int outLength = static_cast<int>(out.size());
    if (in.empty() || lou_backTranslateString(table.c_str(), in.data(), &inLength, out.data(), &outLength, nullptr,
                                              nullptr, dotsIO) == 0)
        return {};
    return std::u32string(out.begin(), out.begin() + outLength);
}

// Setting bit 0x20 folds case: A (0x41) becomes a (0x61). Beyond ASCII, whatever is not a Braille
// pattern or private-use character passes, so Greek and Cyrillic letters do.
bool IsLetter(char32_t c) {
    if (c >= U'0' && c <= U'9') return false;
    if (c < 0x80) return (c | 0x20) >= U'a' && (c | 0x20) <= U'z';
    return !(c >= 0x2800 && c <= 0x28FF) && !(c >= 0xE000 && c <= 0xF8FF) && c != U'\\' && c != U'/';
}

std::string Quoted(const std::u32string& text) {
    std::string quoted = "\"";
    for (const char32_t c : text) AppendUtf8(quoted, c);
    return quoted + "\"";
}

// The digit one of the Latin script or of another that has its own digits
// (Arabic, Devanagari, Bengali...): one after its script's zero.
bool IsDigitOne(const std::u32string& text) {
    static constexpr char32_t Zeros[] = {U'0',    0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6,
                                         0x0B66, 0x0BE6, 0x0C66, 0x0CE6, 0x0D66, 0x0DE6, 0x0E50, 0x0ED0,
                                         0x0F20, 0x1040, 0x17E0, 0x1810, 0xFF10};
    return text.size() == 1 && std::any_of(std::begin(Zeros), std::end(Zeros),
                                           [&text](char32_t zero) { return text.front() == zero + 1; });
}

// Why the table's reading does not serve, or nothing.
std::string ReadingProblem(const std::string& table) {
    const std::vector<unsigned> one = Forward(table, U"1");
    // Dots 1 to 6 are bits 0 to 5, at most 63 together; dot 7 alone is 64.
    if (one.empty() || std::any_of(one.begin(), one.end(), [](unsigned cell) { return cell > 63; }))
        return "it has no six-dot cells for the digit 1";
    if (const std::u32string read = Back(table, one); !IsDigitOne(read))
        return "it reads its own digit 1 back as " + Quoted(read);
    const std::vector<unsigned> ab{1, 3};  // dots 1, then 1 2: a b, alpha beta, а б
    const std::u32string letters = Back(table, ab);
    if (letters.empty() || !std::all_of(letters.begin(), letters.end(), IsLetter))
        return "it reads dots 1, then 1 2 as " + Quoted(letters) + ", not as letters";
    // Cells are compared, not letters, so the table may read them in any script; an added capital
    // sign makes the test fail.
    if (Forward(table, letters) != ab)
        return "it writes " + Quoted(letters) + " as other cells than dots 1, then 1 2";
    return {};
}

// "German, partially contracted" -> "German".
std::string LanguageInWords(const std::string& table) {
    std::string words = Info(table, "index-name");
    if (words.empty()) words = Info(table, "display-name");
    // The two cuts work in turn: "Czech braille, grade 1" becomes "Czech braille", then "Czech".
    // If nothing is left, the language code stands in.
    if (const std::size_t comma = words.find(','); comma != std::string::npos) words.resize(comma);
    if (const std::size_t braille = words.find(" braille"); braille != std::string::npos) words.resize(braille);
    return words.empty() ? Info(table, "language") : words;
}

}  // namespace

LouisTableFacts ExamineLouisTable(const std::string& name) {
    LouisLog log;  // what liblouis says of a faulty table is the problem's business, not the terminal's
    LouisTableFacts facts;
    facts.language = LanguageInWords(name);
    const std::string contraction = Info(name, "contraction");
    const std::string grade = Info(name, "grade");
    // A known contraction value outranks the grade, so "no" with grade 2 is uncontracted. With no
    // contraction given, grade 2 yields "grade 2" and counts as contracted.
    if (contraction == "no") facts.kind = "uncontracted";
    else if (contraction == "partial") facts.kind = "partially contracted";
    else if (contraction == "full") facts.kind = "contracted";
    else if (grade == "0" || grade == "1") facts.kind = "uncontracted";
    else if (!grade.empty()) facts.kind = "grade " + grade;
    // Without a word on it the table is read cell by cell: the text comes
    // out the same, word ends included.
    facts.contracted = contraction == "partial" || contraction == "full" ||
                       (contraction.empty() && !grade.empty() && grade != "0" && grade != "1");

    // A missing dots or direction key reads as empty and passes; the trial translations then
    // decide.
    if (Info(name, "dots") == "8") facts.problem = "it is an 8-dot table";
    else if (Info(name, "direction") == "forward")
        facts.problem = "it is made for writing Braille only, not for reading it back (direction: forward)";
    else if (lou_getTable(name.c_str()) == nullptr)
        facts.problem = "liblouis cannot compile it";
    else
        facts.problem = ReadingProblem(name);
    return facts;
}

}  // namespace drev
