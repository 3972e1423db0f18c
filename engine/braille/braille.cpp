// Braille entry: the chord is a six-dot cell.
#include "engine/chord_engine.h"
#include "engine/status_texts.h"

namespace drev {
namespace {

// Dot n is bit n - 1, so a cell's code is the sum of its dots' bits: dots 3 4 5 6 give 4 + 8 + 16
// + 32 = 60.
constexpr Int16 CapitalSign = 32;  // dot 6
constexpr Int16 NumberSign = 60;   // dots 3 4 5 6
constexpr Int16 LetterSign = 48;   // dots 5 6
constexpr Int16 SpaceCell = 56;    // dots 4 5 6
constexpr Int16 EnterCell = 28;    // dots 3 4 5
constexpr Int16 AllSixDots = 63;

// Column numbers of BrailleText, which counts its columns from 1.
constexpr Int16 Letters = 1, Capitals = 2, Numbers = 3;

}  // namespace

void ChordEngine::EnterBrailleMode() {
    BrailleMode = 1;
    BrailleModeText = status::BrailleModeOn;
    world_.beeper.Beep();
    BrailleColumn = Letters;
    ModeTag = BrailleEntryTag();
    heldBackCell_ = 0;
}

Cp1252String ChordEngine::BrailleEntryTag() const {
    return brailleTable_ ? Cp1252String(brailleTable_->TableName()) : Cp1252String(status::BrailleLetters);
}

// BrailleModeText is blanked to a fixed width here, whereas the start state leaves it empty.
void ChordEngine::LeaveBrailleMode() {
    BrailleMode = 0;
    BrailleModeText = blanks::Eleven;
    world_.beeper.Beep();
    NumbersState = 0;
    ModeTag = status::Letters;
    ReleaseOneShotLatches();
}

void ChordEngine::InterpretBrailleChord() {
    if (brailleTable_) {
        InterpretTableCell();
        return;
    }
    const Int16 code = HeldChord;

    // Tested before the table lookup because the same cell is text elsewhere: 60 then 63 leaves
    // the mode, while 63 in the letters column types " for ".
    if (code == AllSixDots && BrailleColumn == Numbers) {
        LeaveBrailleMode();  // BrailleColumn stays 3 until the mode is entered again
        return;
    }

    if (code == CapitalSign) {
        BrailleColumn = Capitals;
        ModeTag = status::BrailleCapital;
    } else if (code == NumberSign) {
        BrailleColumn = Numbers;
        ModeTag = status::BrailleNumbers;
        world_.typer.TypeKeyString("#");
    } else if (code == LetterSign) {
        BrailleColumn = Letters;
        ModeTag = status::BrailleLetters;
    } else {
        // Space and Enter end a run of numbers. Resetting the column before the lookup is
        // harmless, as both cells hold the same text in all three columns.
        if (code == SpaceCell || code == EnterCell) {
            if (BrailleColumn == Numbers) BrailleColumn = Letters;
            ModeTag = status::BrailleLetters;
        }
        // Cells with no entry in the current column hold empty text: code 5 is "k" among letters
        // but nothing among numbers.
        world_.typer.TypeKeyString(tables_.BrailleText[code][BrailleColumn]);
        // A capital sign lasts for one cell, even one without text: 32, 1, 1 types "A" and then
        // "a".
        if (BrailleColumn == Capitals) {
            BrailleColumn = Letters;
            ModeTag = status::BrailleLetters;
        }
    }

    // The Braille status line has no SymbolsText: the same items as the
    // indicator's own line.
    PrintOnStatusStrip(IndicatorLine());
    ScanChord = 0;
    HeldChord = 0;
}

}  // namespace drev
