// Start state, tables, the status line and the indicator window's own lines.
#include "engine/chord_engine.h"
#include "engine/text/cp1252.h"
#include "engine/status_texts.h"

namespace drev {

// The world holds references, so the port, typer, strips and beeper must outlive the engine.
ChordEngine::ChordEngine(EngineWorld world) : world_(world) {}

// Resets the capture, mode and status fields. The chosen Braille table and its pending word are
// not touched.
void ChordEngine::SetEngineStartState() {
    KeyDown.fill(0);
    AnyKeyDown = ScanChord = HeldChord = HoldTicks = RepeatChord = 0;
    LayoutColumn = 0;
    ShiftLatch = ShiftState = SymbolsState = NumbersState = FunctionKeyMode = 0;
    CtrlLatch = AltLatch = BrailleMode = 0;
    // The letters column; Braille columns count from 1, so 0 would select none.
    BrailleColumn = 1;
    IndicatorShown = 1;
    TypingTestOn = TypedCount = 0;
    ModeTag = status::Letters;
    // Empty, not blanks: the first line shows only the tag and separators.
    ShiftText.clear();
    CapsText.clear();
    SymbolsText.clear();
    CtrlText.clear();
    AltText.clear();
    BrailleModeText.clear();
}

// Refills every table from the built-in constants, then applies the layout in use, if there is
// one, over them.
void ChordEngine::BuildChordTables() { FillChordTables(tables_); }

void ChordEngine::FinishChord() {
    PrintStatusLine();
    ScanChord = 0;
    HeldChord = 0;
}

void ChordEngine::PrintStatusLine() {
    PrintOnStatusStrip(" " + ModeTag + " " + ShiftText + " " + SymbolsText + CapsText + CtrlText +
                       AltText + BrailleModeText);
}

// Fallback for text beyond Windows-1252: each character becomes one byte, so "ä" is kept and "η"
// shows as "?". Control characters also become "?", without being looked up.
void StatusStrips::PrintLineWithText(Strip strip, const Cp1252String& line, const std::u32string& text) {
    Cp1252String shown = line;
    for (const char32_t character : text) {
        const auto byte = character < U' ' ? std::nullopt : UnicodeToCp1252(character);
        shown += byte ? static_cast<char>(*byte) : '?';
    }
    PrintLine(strip, shown);
}

// One strip carries the line at a time, chosen by IndicatorShown; it is cleared first so that no
// earlier line remains on it.
void ChordEngine::PrintOnStatusStrip(const Cp1252String& line) {
    const Strip strip = IndicatorShown == 1 ? Strip::Indicator : Strip::Main;
    world_.strips.Clear(strip);
    world_.strips.PrintLine(strip, line);
}

Cp1252String ChordEngine::IndicatorLine() const {
    return " " + ModeTag + " " + ShiftText + " " + CapsText + CtrlText + AltText + BrailleModeText;
}

// The flag is set before anything is printed, so later status lines follow to the indicator.
// Clearing the main strip removes the line it showed until now.
void ChordEngine::IndicatorLoadSteps() {
    IndicatorShown = 1;
    world_.strips.Clear(Strip::Main);
    world_.strips.Clear(Strip::Indicator);
    world_.strips.PrintLine(Strip::Indicator, IndicatorLine());
}

// Moves the line back to the main strip. IndicatorLine starts with a blank whatever the texts
// hold, so substr(1) is in range even when they are all empty.
void ChordEngine::IndicatorCloseSteps() {
    IndicatorShown = 0;
    world_.strips.Clear(Strip::Main);
    world_.strips.PrintLine(Strip::Main, IndicatorLine().substr(1));  // no leading blank
}

}  // namespace drev
