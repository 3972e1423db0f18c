/*
 * Turns a layout file's text into a ChordLayout and back. ReadLayoutText cuts the text into lines
 * and hands them in order to one Reader, which tells blank, comment, heading and cell lines apart
 * and collects the cells with their line numbers. The Reader's line methods return an empty string
 * for success and the fault otherwise, while the helpers below them fill a fault argument. The
 * first fault ends the reading, and the half-filled layout is dropped with the Reader.
 * LayoutFileText writes the same notation.
 */
#include "engine/layout/layout_file.h"

#include "engine/chord_tables.h"
#include "engine/text/cp1252.h"
#include "engine/text/keystring.h"

#include <map>
#include <utility>

namespace drev {
namespace {

// ReadColumn returns the index of the name it finds, so the order here has to match the column
// constants in chord_tables.h.
constexpr NumberedTable<std::string_view, 1, LayoutColumnCount> ColumnNames{
    "letters", "capitals", "numbers", "symbols", "function-keys",
};
constexpr std::string_view ColumnList = "letters, capitals, numbers, symbols or function-keys";

// What each mode chord is, for the line that refuses to change it.
constexpr NumberedTable<std::string_view, ShiftChordRow, AltChordRow> ModeChordNames{
    "the Shift chord", "the Symbols chord", "the 123 chord (and, after Ctrl, the way into Braille mode)",
    "the Ctrl chord", "the Alt chord",
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimmedEnd(std::string_view text) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The next word of the line, and the line after it with its leading blanks gone.
std::string_view NextWord(std::string_view& rest) {
    std::size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end])) ++end;
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    return word;
}

// A chord by its keys (ADE, A+D+E) or its Braille dots (145); 0 and the
// fault when it is neither.
int ReadChord(std::string_view word, std::string& fault) {
    // Digits alone are dots, anything else is keys, so a mixture such as "A4" is refused. "145"
    // gives 1 + 8 + 16 = 25, the same code as "ADE".
    const bool dots = word.find_first_not_of("123456") == std::string_view::npos;
    int code = 0;
    for (char c : word) {
        int key = 0;
        if (dots)
            key = c - '0';
        else if (c >= 'A' && c <= 'F')
            key = c - 'A' + 1;
        else if (c >= 'a' && c <= 'f')
            key = c - 'a' + 1;
        else if (c == '+')
            continue;
        else
            break;
        const int weight = 1 << (key - 1);
        // A bit already set means the key came before; without this test "AAD" would pass as AD.
        if (code & weight) {
            fault = "'" + std::string(word) + "' names " + (dots ? "dot " : "key ") +
                    std::string(1, dots ? c : char('A' + key - 1)) + " twice";
            return 0;
        }
        code |= weight;
    }
    // The loop stops at a character it does not know with the keys so far in code; this second
    // look at the whole word keeps "ADX" from passing as AD. A lone "+" gets here with code 0.
    const bool onlyKeys = word.find_first_not_of(dots ? "123456" : "ABCDEFabcdef+") == std::string_view::npos;
    if (!onlyKeys || code == 0) {
        fault = "'" + std::string(word) +
                "' is no chord: write its keys A to F, such as ADE, or its Braille dots 1 to 6, such as 145";
        return 0;
    }
    return code;
}

int ReadColumn(std::string_view word) {
    for (int column = 1; column <= LayoutColumnCount; ++column)
        if (word == ColumnNames[column]) return column;
    return 0;
}

// The key-string as the cell keeps it (Windows-1252 where it can be, see
// LayoutCellChange), or the fault.
std::optional<LayoutCellChange> ReadCellKeyString(std::string_view written, std::string& fault) {
    std::string_view keyString = written;
    // The length test keeps a single double quote as the character itself. Only the outer pair
    // goes, so three double quotes in a row mean one.
    if (keyString.size() >= 2 && keyString.front() == '"' && keyString.back() == '"')
        keyString = keyString.substr(1, keyString.size() - 2);
    const ReadResult read = ReadUnicodeKeyString(keyString);
    if (!read.ok()) {
        fault = "the key-string '" + std::string(keyString) + "' is refused at character " +
                std::to_string(read.error->position) + ": " + read.error->reason;
        return std::nullopt;
    }
    // This counts the code points of the notation, not the keys typed: {TAB} counts as five. Line
    // has already checked the UTF-8, so the loop runs to the end of the key-string.
    std::size_t characters = 0;
    for (std::size_t at = 0; DecodeUtf8(keyString, at);) ++characters;
    if (characters > MaxLayoutKeyStringCharacters) {
        fault = "the key-string is " + std::to_string(characters) + " characters long; a cell holds at most " +
                std::to_string(MaxLayoutKeyStringCharacters);
        return std::nullopt;
    }
    // The ranges are the control characters below the space, and 0x7F to 0x9F; 0xA0, the no-break
    // space, is let through.
    for (const KeyAction& action : read.actions)
        if (action.kind == KeyAction::Kind::TypeChar &&
            (action.character < 0x20 || (action.character >= 0x7F && action.character < 0xA0))) {
            fault = "the key-string holds the control character " + CodePointName(action.character) +
                    "; write named keys such as {TAB} and {ENTER} instead";
            return std::nullopt;
        }
    LayoutCellChange cell;
    // What is kept is the notation itself, not the actions read from it; those served only for the
    // checks above.
    if (std::optional<std::string> cp1252 = Utf8ToCp1252(keyString)) {
        cell.keyString = std::move(*cp1252);
    } else {
        cell.keyString = std::string(keyString);
        cell.utf8 = true;
    }
    return cell;
}

// The lines that say something of the layout itself: "name German",
// "language de". False when the line is no such line.
struct Heading {
    std::string_view word;
    // The member the value goes into; HeadingLine writes through it, so a further plain text
    // heading needs only a row in Headings.
    std::string ChordLayout::*value;
    std::string_view what;
};
constexpr Heading Headings[] = {
    {"name", &ChordLayout::name, "the layout's name"},
    {"language", &ChordLayout::language, "the layout's language"},
};

// Only the form is checked, two or three small ASCII letters: "de" passes, "DE" and "de-at" do
// not.
bool IsLanguageCode(std::string_view code) {
    if (code.size() < 2 || code.size() > 3) return false;
    for (char c : code)
        if (c < 'a' || c > 'z') return false;
    return true;
}

// One Reader serves one file, since the maps that catch repeated headings and cells last as long
// as it does.
class Reader {
public:
    explicit Reader(const std::string& file) { layout_.file = file; }

    // Empty when the line is read, otherwise what is wrong with it.
    std::string Line(std::string_view line, int number) {
        // The whole line is checked before it is looked at, so a bad byte in a comment refuses the
        // file too.
        for (std::size_t at = 0; at < line.size();) {
            if (!DecodeUtf8(line, at))
                return "not UTF-8 text: " + Utf8Fault(line, at) + " at byte " + std::to_string(at + 1) +
                       " of the line; save the file as UTF-8";
        }
        std::string_view rest = line;
        while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
        // Blanks at the end go before the key-string is cut out, which is why one that ends in a
        // blank needs the double quotes.
        rest = TrimmedEnd(rest);
        // "#" opens a comment only as the first character; further on it is part of the
        // key-string.
        if (rest.empty() || rest.front() == '#') return {};
        const std::string_view first = NextWord(rest);
        for (const Heading& heading : Headings)
            if (first == heading.word) return HeadingLine(heading, rest, number);
        return CellLine(first, rest, number);
    }

    // Moves the layout out, so the Reader is spent after this call.
    ChordLayout Layout() && { return std::move(layout_); }

private:
    std::string HeadingLine(const Heading& heading, std::string_view value, int number) {
        if (value.empty()) return "'" + std::string(heading.word) + "' needs " + std::string(heading.what) + " after it";
        if (const auto given = headingLines_.find(heading.word); given != headingLines_.end())
            return std::string(heading.what) + " is given twice, first on line " + std::to_string(given->second);
        if (heading.value == &ChordLayout::language && !IsLanguageCode(value))
            return "'" + std::string(value) +
                   "' is no language code: write one in small letters, such as de, fr, es, da, nb, sv or pl";
        // The key is the heading's own word from the constant table, not a view into the line, so
        // it stays valid for later lines.
        headingLines_[heading.word] = number;
        layout_.*heading.value = std::string(value);
        return {};
    }

    std::string CellLine(std::string_view chordWord, std::string_view rest, int number) {
        std::string fault;
        const int code = ReadChord(chordWord, fault);
        if (code == 0) return fault;
        const int row = ConstChordRow(code);
        const std::string chord = ChordKeys(code);
        // Asked before the column is read, so a mode chord is refused whatever follows it. The
        // names are indexed by row, 59 to 63.
        if (row >= ShiftChordRow)
            return chord + " is " + std::string(ModeChordNames[row]) +
                   ": the mode chords cannot be changed, so that no layout can lock anyone in a mode";
        const std::string_view columnWord = NextWord(rest);
        if (columnWord.empty())
            return chord + ": the column is missing after the chord: " + std::string(ColumnList) +
                   ", then the key-string";
        const int column = ReadColumn(columnWord);
        if (column == 0) return "'" + std::string(columnWord) + "' is no column: " + std::string(ColumnList);
        const std::string cellName = chord + " " + std::string(columnWord);
        // After the trimming an empty rest means nothing was written; a cell meant to type nothing
        // has "" here, which is not empty.
        if (rest.empty()) return cellName + ": the key-string is missing after the column; \"\" types nothing";
        std::optional<LayoutCellChange> cell = ReadCellKeyString(rest, fault);
        if (!cell) return cellName + ": " + fault;
        // Columns stay below 8, so each cell has a number of its own: row 30, column 1 gives 241.
        // When the number is there already, emplace leaves the earlier line in place for the
        // message.
        const auto [given, isNew] = cellLines_.emplace(row * 8 + column, number);
        if (!isNew)
            return cellName + " is given twice, first on line " + std::to_string(given->second) +
                   ": one line for each cell";
        cell->row = Int16(row);
        cell->column = Int16(column);
        cell->line = number;
        layout_.cells.push_back(std::move(*cell));
        return {};
    }

    ChordLayout layout_;
    std::map<std::string_view, int> headingLines_;
    std::map<int, int> cellLines_;  // row * 8 + column: the line that gave it
};

}  // namespace

std::string_view LayoutColumnName(int column) {
    return ColumnNames.Holds(column) ? ColumnNames[column] : std::string_view{};
}

LayoutReading ReadLayoutText(std::string_view text, const std::string& file) {
    if (text.size() > MaxLayoutFileBytes)
        return {std::nullopt, LayoutFault{0, "the file is " + std::to_string(text.size()) +
                                                 " bytes long, more than a layout can be (" +
                                                 std::to_string(MaxLayoutFileBytes / 1024) + " KiB)"}};
    // Left in, the mark would become part of the first word, and that line would match no heading,
    // comment or chord.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark some editors write
    Reader reader(file);
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line feed takes all that is left; a line feed at the very end
        // starts no further line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A carriage return is no blank to IsBlank, so in a file with CR LF ends it would stay in
        // the key-string.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (std::string what = reader.Line(line, number); !what.empty())
            return {std::nullopt, LayoutFault{number, std::move(what)}};
    }
    return {std::move(reader).Layout(), std::nullopt};
}

// The comment has to be a single line, as only its first line gets the "#".
std::string LayoutFileText(const ChordLayout& layout, std::string_view comment) {
    std::string text = "# " + std::string(comment) + "\n";
    if (!layout.name.empty()) text += "name " + layout.name + "\n";
    if (!layout.language.empty()) text += "language " + layout.language + "\n";
    // The quotes are written for every cell, so blanks at the ends, an empty key-string and quotes
    // of its own come back unchanged.
    for (const LayoutCellChange& cell : layout.cells)
        text += ChordKeys(ChordOfRow(cell.row)) + " " + std::string(LayoutColumnName(cell.column)) + " \"" +
                (cell.utf8 ? cell.keyString : Cp1252ToUtf8(cell.keyString)) + "\"\n";
    return text;
}

std::string LayoutFaultLine(const std::string& file, const LayoutFault& fault) {
    return file + (fault.line > 0 ? ":" + std::to_string(fault.line) : std::string()) + ": " + fault.what;
}

}  // namespace drev
