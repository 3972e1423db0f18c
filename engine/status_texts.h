// The texts of the status line: the mode tags, the items of the modes that
// are on, and the runs of blanks the items are set to when their mode ends.
// The windows read the same names to say the status line in words.
#pragma once

#include "engine/interfaces.h"

#include <string_view>

namespace drev::status {

// Mode tags, the first item of the line.
inline constexpr std::string_view Letters = "abc";
inline constexpr std::string_view ShiftLetters = "Abc";           // Shift latched
inline constexpr std::string_view Capitals = "ABC";               // caps lock
inline constexpr std::string_view SymbolsOverLetters = "%bc";     // one-shot Symbols
inline constexpr std::string_view SymbolsOverCapitals = ":BC";
inline constexpr std::string_view SymbolsLocked = "%_$";
inline constexpr std::string_view Numbers = "123";
inline constexpr std::string_view NumbersLetter = "a23";          // one-shot Symbols: a letter
inline constexpr std::string_view NumbersCapital = "A23";         // the same, a capital
inline constexpr std::string_view FunctionKeys = " F1-F15 ";
inline constexpr std::string_view BrailleLetters = "Letters";
inline constexpr std::string_view BrailleCapital = "Capitals";    // capital sign pending
inline constexpr std::string_view BrailleNumbers = "Numbers";

// Items while their mode is on.
inline constexpr std::string_view ShiftOn = "SHIFT";
inline constexpr std::string_view CapsOn = "CAPS ";
inline constexpr std::string_view SymbolsOnce = "Symbols";
inline constexpr std::string_view SymbolsOn = "SYMBOLS";
inline constexpr std::string_view GameControlsOn = "GAME CONTROLS";
inline constexpr std::string_view CtrlOn = " Ctrl";
inline constexpr std::string_view AltOn = " Alt";
inline constexpr std::string_view BrailleModeOn = " Braille Mode";

}  // namespace drev::status

// Runs of blanks that the status items are set to when their mode ends.
// The length differs by the path that ends the mode, so each is named by
// its width.
namespace drev::blanks {

inline const Cp1252String Four(4, ' ');
inline const Cp1252String Five(5, ' ');
inline const Cp1252String Six(6, ' ');
inline const Cp1252String Seven(7, ' ');
inline const Cp1252String Eight(8, ' ');
inline const Cp1252String Eleven(11, ' ');

}  // namespace drev::blanks
