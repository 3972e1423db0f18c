// Windows-1252, the engine's text encoding, and its Unicode code points.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace drev {

// The code point of a Windows-1252 byte; nullopt for the five bytes that
// the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
std::optional<char32_t> Cp1252ToUnicode(unsigned char byte);

// The Windows-1252 byte of a code point, nullopt if the code page lacks it.
std::optional<unsigned char> UnicodeToCp1252(char32_t codePoint);

// Decodes the UTF-8 character at text[at] and moves `at` past it. Gives
// nullopt and leaves `at` alone at the end of the text and where no
// well-formed character starts: a stray continuation byte, a sequence cut
// short, an overlong form, a surrogate or a code point past U+10FFFF.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& at);

// Why no well-formed character starts at text[at], in plain words (for a
// message), where DecodeUtf8 gives nullopt before the end of the text.
std::string Utf8Fault(std::string_view text, std::size_t at);

// Appends a code point as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

// "U+00E9", "U+1F600": a code point as messages name it.
std::string CodePointName(char32_t codePoint);

// Whole strings. Utf8ToCp1252 fails (nullopt) on invalid UTF-8 or on a
// character Windows-1252 lacks; errorOffset then gets the character index.
std::string Cp1252ToUtf8(std::string_view text);
std::optional<std::string> Utf8ToCp1252(std::string_view utf8, std::size_t* errorIndex = nullptr);

}  // namespace drev
