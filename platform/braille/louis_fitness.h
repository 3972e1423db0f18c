// What the program says of a liblouis table, and whether it serves for
// typing on six keys: from the table's own metadata (its language, grade,
// dots and direction) and a short check of its reading, run when the
// table is listed or opened. A table serves when it is a six-dot table,
// meant to be read back (not "direction: forward"), and reads back its own
// digit 1 as a digit one, and dots 1, then 1 2 as letters that it writes as
// those cells again.
#pragma once

#include <string>

namespace drev {

struct LouisTableFacts {
    std::string language;  // in words ("German"); the language code when the table names none
    std::string kind;      // "uncontracted", "partially contracted", "contracted", "grade 3"; may be empty
    bool contracted = false;  // its words are read whole
    std::string problem;   // empty when it serves for six-key input; otherwise why not, in a few words
};

// name: as liblouis finds the table (a file name in its folders, or a path).
LouisTableFacts ExamineLouisTable(const std::string& name);

}  // namespace drev
