// The chord engine: scan, capture, interpretation, modes and Braille entry.
// All of its state lives in one object, with the names the layout and the
// status line are described by, so that every test and tool starts afresh.
#pragma once

#include "engine/braille/braille_translator.h"
#include "engine/chord_tables.h"
#include "engine/interfaces.h"

namespace drev {

struct EngineWorld {
    Port& port;
    KeyTyper& typer;
    StatusStrips& strips;
    Beeper& beeper;
};

class ChordEngine {
public:
    explicit ChordEngine(EngineWorld world);

    // Start-up: the start values first, the tables last, both before the
    // first tick.
    void SetEngineStartState();
    void BuildChordTables();

    // One 30 ms poll tick.
    void PollTick();
    void ScanAndInterpret();
    void ScanKeys();

    // Interpretation (Braille mode off) and its column choice.
    void ChooseLayoutColumn();
    void InterpretChord();

    // Mode chords, the one-shot latches and the status line.
    void HandleModeChord();
    void ReleaseOneShotLatches();
    void FinishChord();
    void PrintStatusLine();

    // Braille entry.
    void InterpretBrailleChord();

    // A table that reads the cells instead of the built-in one (nullptr: the
    // built-in one). A word pending in the table being left is typed first.
    // The translator must outlive its use here.
    void UseBrailleTable(const BrailleTranslator* table);
    const BrailleTranslator* BrailleTable() const { return brailleTable_; }
    const BrailleCells& PendingBrailleCells() const { return wordCells_; }
    // A key of a Braille keyboard beside the six dots, pressed while a
    // chosen table reads the cells (otherwise it does nothing): the space
    // and Enter end the word and type themselves, Backspace takes back the
    // last cell or, with none pending, is the Backspace key.
    void PressBrailleKey(BrailleKey key);
    // Where such keys come from; after each tick that leaves no chord
    // pending, the presses waiting there are taken.
    void UseBrailleKeyboard(BrailleKeyboard* keys);

    // The modes and latches the chords have set, with the Braille word being
    // typed in a chosen table: taken and put back whole (the trainer puts
    // back the modes its practice changed). Putting them back shows them on
    // the status line and types nothing.
    struct Modes {
        Int16 shiftLatch, shiftState, symbolsState, numbersState, functionKeyMode;
        Int16 ctrlLatch, altLatch, brailleMode, brailleColumn, heldBackCell;
        Cp1252String modeTag, shiftText, capsText, symbolsText, ctrlText, altText, brailleModeText;
        BrailleCells wordCells;
        std::u32string wordTyped;
        friend bool operator==(const Modes&, const Modes&) = default;
    };
    Modes SavedModes() const;
    void RestoreModes(const Modes& modes);

    // The mode indicator window's own steps: after it is shown on load, and
    // when the user closes it.
    void IndicatorLoadSteps();
    void IndicatorCloseSteps();
    Cp1252String IndicatorLine() const;  // " " + tag + items, no SymbolsText

    const ChordTables& Tables() const { return tables_; }

    // Capture.
    KeyTable<Int16> KeyDown{};
    Int16 AnyKeyDown = 0;
    Int16 ScanChord = 0;
    Int16 HeldChord = 0;
    Int16 HoldTicks = 0;
    Int16 RepeatChord = 0;

    // Interpretation.
    Int16 LayoutColumn = 0;

    // Mode states and latches.
    Int16 ShiftLatch = 0;
    Int16 ShiftState = 0;
    Int16 SymbolsState = 0;
    Int16 NumbersState = 0;
    Int16 FunctionKeyMode = 0;
    Int16 CtrlLatch = 0;
    Int16 AltLatch = 0;
    Int16 BrailleMode = 0;
    Int16 BrailleColumn = 0;

    // Shared with the windows.
    Int16 IndicatorShown = 0;
    Int16 TypingTestOn = 0;
    Int16 TypedCount = 0;

    // Status texts (Windows-1252).
    Cp1252String ModeTag;
    Cp1252String ShiftText;
    Cp1252String CapsText;
    Cp1252String SymbolsText;
    Cp1252String CtrlText;
    Cp1252String AltText;
    Cp1252String BrailleModeText;

private:
    void TypeWrapped(Cp1252String keyString, bool wrapForCtrl = true, bool utf8 = false);
    void EnterBrailleMode();
    void LeaveBrailleMode();
    Cp1252String BrailleEntryTag() const;
    // Braille through a chosen table (braille_words.cpp).
    void InterpretTableCell();
    bool HeldControlCell(Int16 code);
    void TakeBrailleKeys();
    void TakeHeldBackCell();
    void AddWordCell(Int16 code);
    void CorrectWord();
    bool EndWord();
    void TypePendingWord();
    bool TypeWordChange(const std::u32string& text);
    void PrintTableStatusLine();
    void PrintOnStatusStrip(const Cp1252String& line);
    void ShiftChord();
    void SymbolsChord();
    void AllSixChord();
    void CtrlChord();
    void AltChord();

    EngineWorld world_;
    ChordTables tables_;

    const BrailleTranslator* brailleTable_ = nullptr;
    BrailleKeyboard* brailleKeys_ = nullptr;
    BrailleCells wordCells_;    // the word being typed in the chosen table
    std::u32string wordTyped_;  // what of it is typed already (uncontracted tables)
    // The number sign, kept back in a chosen table until the next cell
    // shows whether it begins the way out (then all six dots); 0 when none.
    Int16 heldBackCell_ = 0;
    // The hold that is acting now has acted already: a held control cell
    // acts once, however long it is held (set by the poll tick).
    bool repeatOfHold_ = false;
};

}  // namespace drev
