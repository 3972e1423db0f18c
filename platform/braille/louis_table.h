// A liblouis table as the Braille mode's table: opened by its file name
// from liblouis's table folder, it reads the cells of a word back to text.
#pragma once

#include "braille_translator.h"
#include "chord_engine.h"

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
    // name: a file name such as "en-ueb-g2.ctb"; the table must compile.
    // Refused before liblouis sees it: a name longer than any file name,
    // and a table that includes itself (through others too), is no regular
    // file (a FIFO) or includes one, since liblouis would crash or wait.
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

// A table liblouis can find, from the table's own metadata.
struct BrailleTableInfo {
    std::string name;      // the file name, "de-g1.ctb"
    std::string language;  // "de"; may be empty
    std::string grade;     // "grade 1, contraction no"; may be empty
    std::string shown;     // the table's display name; may be empty
};
std::vector<BrailleTableInfo> BrailleTables();  // by file name; only regular files are read

// The tables liblouis can find, one a line: file name, language, grade and
// contraction from the tables' own metadata, and the table's display name.
std::string BrailleTableList();

}  // namespace drev
