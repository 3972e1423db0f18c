// Turning a chord into a key-string outside Braille mode: the column from
// the modes, the row's group, the Ctrl/Alt wrapping and the Shift selection.
#include "engine/chord_engine.h"

#include <optional>
#include <string_view>

namespace drev {
namespace {

enum class Group { Letters, Punctuation, Special, Navigation, Controls, Mode };

// The groups in order of precedence, by their last row.
struct GroupRange {
    Int16 lastRow;
    Group group;
};
constexpr GroupRange Groups[] = {
    {30, Group::Letters},    {36, Group::Punctuation}, {41, Group::Special},
    {55, Group::Navigation}, {58, Group::Controls},    {63, Group::Mode},
};

Group GroupOfRow(Int16 row) {
    for (const auto& range : Groups)
        if (row <= range.lastRow) return range.group;
    return Group::Mode;
}

// While Shift is latched these navigation rows select instead of moving.
struct SelectionRow {
    Int16 row;
    std::string_view keyString;
};
constexpr SelectionRow SelectionRows[] = {
    {42, "+{UP}"},   {43, "+{DOWN}"},        {44, "+{PGUP}"}, {45, "+{PGDN}"},
    {47, "+{LEFT}"}, {48, "+(^({LEFT}))"},   {49, "+{HOME}"}, {51, "+{RIGHT}"},
    {52, "+(^({RIGHT}))"}, {53, "+{END}"},
};

std::optional<std::string_view> SelectionKeyString(Int16 row) {
    for (const auto& selection : SelectionRows)
        if (selection.row == row) return selection.keyString;
    return std::nullopt;
}

constexpr Int16 SpaceRow = 50;
constexpr Int16 CtrlLeftRow = 48;   // these cells hold Ctrl already
constexpr Int16 CtrlRightRow = 52;

}  // namespace

void ChordEngine::ChooseLayoutColumn() {
    LayoutColumn = LettersColumn;
    if (FunctionKeyMode > 0) {
        LayoutColumn = FunctionColumn;
        return;
    }
    if (SymbolsState > 0) {
        if (SymbolsState == 3)
            LayoutColumn = SymbolsColumn;
        else if (NumbersState > 0)
            LayoutColumn = ShiftLatch == 0 ? LettersColumn : CapitalsColumn;
        else
            LayoutColumn = NumbersColumn;
        return;
    }
    if (ShiftLatch == 1) LayoutColumn = CapitalsColumn;
    if (ShiftState == 2) LayoutColumn = CapitalsColumn;
    if (NumbersState == 1) LayoutColumn = NumbersColumn;
}

void ChordEngine::TypeWrapped(Cp1252String keyString, bool wrapForCtrl, bool utf8) {
    if (wrapForCtrl && CtrlLatch == 1) keyString = "^(" + keyString + ")";
    if (AltLatch == 1) keyString = "%(" + keyString + ")";
    if (utf8)
        world_.typer.TypeUnicodeKeyString(keyString);  // a layout's character beyond Windows-1252
    else
        world_.typer.TypeKeyString(keyString);
}

void ChordEngine::InterpretChord() {
    ChooseLayoutColumn();
    const Int16 row = tables_.ChordRow[HeldChord];
    const auto cell = [&] { return tables_.LayoutText[row][LayoutColumn]; };
    const auto mark = [&] { return tables_.LayoutMark[row][LayoutColumn]; };
    const auto count = [&] {
        if (TypingTestOn == 1) ++TypedCount;
    };
    // A layout's cell that types text on a row the test does not count
    // otherwise counts as a letter would.
    const auto countLayoutText = [&] {
        if (mark().typesText) count();
    };
    const auto typeCell = [&](bool wrapForCtrl = true) { TypeWrapped(cell(), wrapForCtrl, mark().utf8); };
    const bool symbolsOn = SymbolsState == 1 || SymbolsState == 2;

    switch (GroupOfRow(row)) {
    case Group::Letters:
        count();
        typeCell();
        ReleaseOneShotLatches();
        return;

    case Group::Punctuation:
        if (symbolsOn) LayoutColumn = SymbolsColumn;
        count();
        typeCell();
        ReleaseOneShotLatches();
        return;

    case Group::Special:
        if (NumbersState > 0) LayoutColumn = NumbersColumn;
        if (symbolsOn) LayoutColumn = SymbolsColumn;
        countLayoutText();
        typeCell();
        // A layout's letter here uses up Shift as a letter does.
        if (LayoutColumn == NumbersColumn || LayoutColumn == SymbolsColumn || mark().typesText)
            ReleaseOneShotLatches();
        else
            FinishChord();  // every latch stays set for the next chord
        return;

    case Group::Navigation:
        // A cell the layout changed is typed as it is: the selection belongs to the moving keys.
        if (ShiftLatch == 1 && !mark().changed) {
            if (const auto selection = SelectionKeyString(row)) {
                // Unwrapped, and every latch stays, so further chords extend it.
                world_.typer.TypeKeyString(Cp1252String(*selection));
                FinishChord();
                return;
            }
        }
        if (row == SpaceRow)
            count();
        else
            countLayoutText();
        typeCell((row != CtrlLeftRow && row != CtrlRightRow) || mark().changed);
        ReleaseOneShotLatches();
        return;

    case Group::Controls:
        countLayoutText();
        typeCell();
        if (mark().typesText)
            ReleaseOneShotLatches();  // a layout's text, as a letter
        else
            FinishChord();  // every latch stays set
        return;

    case Group::Mode:
        HandleModeChord();
        return;
    }
}

}  // namespace drev
