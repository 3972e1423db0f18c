// The letters a layout of one's own brings: the characters beyond ASCII
// that its letters column types, one to a chord, on the letter rows or on
// the chords the layout changed, in the order of its
// language's letter frequency where the layout names a language (the
// others after them, in the order of the layout's rows). Empty with the
// built-in layout, whose lessons stay as they are.
#pragma once

#include <string>
#include <vector>

namespace drev::learn {

std::vector<std::string> LayoutLetters();  // UTF-8 key-strings: "ß", "ą"

}  // namespace drev::learn
