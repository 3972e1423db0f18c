// The charts as a section of a man page, in roff.
#pragma once

#include <string>
#include <string_view>

namespace drev::charts {

// Text as roff shows it literally: backslashes, hyphens, quotes and accents
// escaped, characters beyond ASCII as \[uXXXX], and a line that would start
// with a control character guarded.
std::string RoffText(std::string_view utf8);

// ".SH LAYOUT" with one subsection per chart.
std::string LayoutManSection();

}  // namespace drev::charts
