#include "engine/chord_engine.h"

namespace drev {

ChordEngine::Modes ChordEngine::SavedModes() const {
    return {ShiftLatch,  ShiftState, SymbolsState, NumbersState,  FunctionKeyMode, CtrlLatch,
            AltLatch,    BrailleMode, BrailleColumn, heldBackCell_, ModeTag,      ShiftText,
            CapsText,    SymbolsText, CtrlText,      AltText,          BrailleModeText, wordCells_,
            wordTyped_};
}

void ChordEngine::RestoreModes(const Modes& modes) {
    ShiftLatch = modes.shiftLatch;
    ShiftState = modes.shiftState;
    SymbolsState = modes.symbolsState;
    NumbersState = modes.numbersState;
    FunctionKeyMode = modes.functionKeyMode;
    CtrlLatch = modes.ctrlLatch;
    AltLatch = modes.altLatch;
    BrailleMode = modes.brailleMode;
    BrailleColumn = modes.brailleColumn;
    heldBackCell_ = modes.heldBackCell;
    ModeTag = modes.modeTag;
    ShiftText = modes.shiftText;
    CapsText = modes.capsText;
    SymbolsText = modes.symbolsText;
    CtrlText = modes.ctrlText;
    AltText = modes.altText;
    BrailleModeText = modes.brailleModeText;
    wordCells_ = modes.wordCells;
    wordTyped_ = modes.wordTyped;
    if (BrailleMode == 1 && brailleTable_)
        PrintTableStatusLine();
    else
        PrintStatusLine();
    TakeBrailleKeys();
}

}  // namespace drev
