// Text from outside the program (an argument, an environment variable, a
// line of a file) as a message shows it: always one line of plain text.
#pragma once

#include <string>
#include <string_view>

namespace drev {

// UTF-8 characters stay as they are. Control characters are escaped: "\n",
// "\r", "\t", "\x1B" for the other C0 controls and DEL, "\u0085" for the C1
// controls, "\u202E" for the invisible characters that reorder, hide or
// break the text around them (bidirectional controls, format characters,
// line separators; "\U000E0041" beyond U+FFFF); so is every byte that
// starts no well-formed UTF-8 character ("\xFF"). A backslash is doubled, so an escape never looks like the text.
std::string ShownText(std::string_view text);

}  // namespace drev
