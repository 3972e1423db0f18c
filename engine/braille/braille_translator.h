// A Braille table beside the built-in one: turns the cells of a word into
// text. The program's own implementation reads liblouis tables; the engine
// knows only this door.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace drev {

// Six-dot cells as the chords give them: dot n is bit n - 1.
using BrailleCells = std::vector<std::uint8_t>;

struct BackTranslation {
    enum class Kind {
        Text,            // the cells are text
        AwaitingMore,    // text so far, then an indicator waiting for its cell
        Untranslatable,  // the table gives these cells no meaning
    };
    Kind kind = Kind::Text;
    std::u32string text;  // Unicode; for Untranslatable the cells that had a meaning
};

class BrailleTranslator {
public:
    virtual ~BrailleTranslator() = default;
    // The table's file name, shown in the status line ("en-ueb-g2.ctb").
    virtual std::string_view TableName() const = 0;
    // Contracted tables are read a whole word at a time.
    virtual bool Contracted() const = 0;
    // The cells of one word. wordEnded is false while the word is still
    // being typed: a word-end rule does not fire, and a trailing indicator
    // waits for the cell it acts on.
    virtual BackTranslation BackTranslate(const BrailleCells& cells, bool wordEnded) const = 0;
};

}  // namespace drev
