// A liblouis table as the Braille mode's table: opened by its file name
// from liblouis's table folder, it reads the cells of a word back to text.
#pragma once

#include "engine/braille/braille_translator.h"
#include "engine/chord_engine.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace drev {

class LouisTable : public BrailleTranslator {
public:
    struct Opened {
        std::unique_ptr<LouisTable> table;  // null when refused
        std::string error;                  // one line: the table and what is wrong
    };
    // name: a file name such as "en-ueb-g2.ctb"; the table must compile
    // and serve for six-key input (louis_fitness.h). Refused before liblouis
    // sees it: a name longer than any file name, and a table that includes
    // itself (through others too), is no regular file (a FIFO) or includes
    // one, since liblouis would crash or wait.
    static Opened Open(std::string_view name);

    std::string_view TableName() const override { return name_; }
    bool Contracted() const override { return contracted_; }
    BackTranslation BackTranslate(const BrailleCells& cells, bool wordEnded) const override;

private:
    LouisTable(std::string name, bool contracted) : name_(std::move(name)), contracted_(contracted) {}
    std::u32string Read(const BrailleCells& cells, int mode) const;

    std::string name_;
    bool contracted_;
};

// Switches a running engine to the table of that name (empty: the
// program's own), keeping it in `held` while the engine uses it. Refused,
// changing nothing, while a Braille word is pending (switching would type
// it wherever the focus is then) or when the table cannot be opened.
bool SwitchBrailleTable(ChordEngine& engine, LouisTable::Opened& held, const std::string& name);

// A table liblouis can find, from the table's own metadata and its
// self-check (louis_fitness.h).
struct BrailleTableInfo {
    std::string name;      // the file name, "de-g1-detailed.ctb"
    std::string language;  // in words, "German"; may be empty
    std::string kind;      // "uncontracted", "partially contracted", "contracted", "grade 3"; may be empty
    std::string shown;     // the table's display name; may be empty
    std::string problem;   // why it cannot serve for typing on six keys; empty when it can
};
// The tables that serve for typing on six keys, or all of them; by
// language, then file name. Only regular files are read.
std::vector<BrailleTableInfo> BrailleTables(bool all = false);

// The same, one a line: file name, language, grade or contraction, and the
// table's display name (with all, and why a table does not serve).
std::string BrailleTableList(bool all = false);

}  // namespace drev
