// Checks one command-line argument as a key-string, before anything is
// typed, and says what is wrong with it.
#pragma once

#include <string>
#include <string_view>

namespace drev::type {

// Empty when the argument (UTF-8, any Unicode characters) reads as a
// key-string that can be typed; else "what is wrong (at character N)",
// naming the faulty character or part but never repeating the whole
// argument. A control character that stands for no key (U+0001) is
// refused rather than typed as nothing.
std::string KeyStringProblem(std::string_view utf8);

}  // namespace drev::type
