// The four narrow doors through which the chord engine reaches the world.
// The platform implements them; tests and command-line tools implement them
// too, so the engine runs the same everywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace drev {

using Int16 = std::int16_t;

// Text inside the engine: Windows-1252 bytes, one byte per character.
using Cp1252String = std::string;

// I/O addresses of the first parallel port.
inline constexpr Int16 DataRegister = 888;     // 0x378
inline constexpr Int16 StatusRegister = 889;   // 0x379
inline constexpr Int16 ControlRegister = 890;  // 0x37A

// The port-access kit: one byte out, one byte in, as 16-bit integers.
class Port {
public:
    virtual ~Port() = default;
    virtual void vbOut(Int16 port, Int16 value) = 0;
    virtual Int16 vbInp(Int16 port) = 0;
};

// Types one key-string into the window that has the keyboard focus.
// Queues the keys and returns; never waits for the target. The engine
// hands over Windows-1252 key-strings; tools and layouts of one's own hand
// over UTF-8 ones, of any Unicode character. A key-string with a character
// the typer cannot type is refused whole. By default a UTF-8 key-string
// goes on as Windows-1252 when every character has a byte there.
class KeyTyper {
public:
    virtual ~KeyTyper() = default;
    virtual void TypeKeyString(const Cp1252String& keyString) = 0;
    virtual void TypeUnicodeKeyString(std::string_view utf8);
};

// The two one-line status strips: the indicator window's Picture1 and the
// main window's Picture2. A strip that no longer exists ignores the calls.
enum class Strip { Indicator, Main };

class StatusStrips {
public:
    virtual ~StatusStrips() = default;
    virtual void Clear(Strip strip) = 0;
    virtual void PrintLine(Strip strip, const Cp1252String& line) = 0;
    // A line that ends in text of any script (a Braille word being typed in
    // a chosen table): a strip the program draws itself shows it as it is;
    // by default the text goes on in Windows-1252, "?" for a character
    // that has no byte there.
    virtual void PrintLineWithText(Strip strip, const Cp1252String& line, const std::u32string& text);
};

// The keys a Braille keyboard has beside the six dots.
enum class BrailleKey : std::uint8_t { Space, Backspace, Enter };

// Those keys, where the chord keys come from a keyboard that has them: the
// engine says when it reads them (Braille mode with a chosen table), and
// takes each press in turn after the chord before it.
class BrailleKeyboard {
public:
    virtual ~BrailleKeyboard() = default;
    virtual void SetBrailleKeysWanted(bool wanted) = 0;
    virtual std::optional<BrailleKey> TakeBrailleKey() = 0;
};

// The system's short alert sound.
class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void Beep() = 0;
};

}  // namespace drev
