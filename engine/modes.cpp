// The five mode chords, the one-shot latches and the end of every chord.
#include "engine/chord_engine.h"
#include "engine/status_texts.h"

#include <string_view>

namespace drev {
namespace {

// The length is tested first because the subtraction is unsigned and would wrap for a shorter
// text. The comparison minds case, so "bc" and "BC" are different endings.
bool EndsWith(const Cp1252String& text, std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Compared with HoldTicks by "greater than": at 30 the latches are still released, from 31 on they
// stay.
constexpr Int16 LongHold = 30;

}  // namespace

void ChordEngine::HandleModeChord() {
    switch (tables_.ChordRow[HeldChord]) {
    case ShiftChordRow: ShiftChord(); return;
    case SymbolsChordRow: SymbolsChord(); return;
    case AllSixChordRow: AllSixChord(); return;
    case CtrlChordRow: CtrlChord(); return;
    case AltChordRow: AltChord(); return;
    default: FinishChord(); return;  // not a mode chord: nothing to change
    }
}

// Off -> Shift latched -> caps lock -> off.
void ChordEngine::ShiftChord() {
    // Caps lock is tested before the latch, so while it is on this chord only switches it off and
    // never latches Shift.
    if (ShiftState == 2) {
        ShiftState = 0;
        CapsText = blanks::Five;
        ShiftLatch = 0;
        if (ModeTag == status::Capitals) ModeTag = status::Letters;
        ReleaseOneShotLatches();
        return;
    }
    if (ShiftLatch == 1) {
        if (ModeTag == status::ShiftLetters) ModeTag = status::Capitals;
        // The second Shift chord also types a lone Shift.
        world_.typer.TypeKeyString("+");
        ShiftLatch = 0;
        ShiftState = 2;
        CapsText = status::CapsOn;
        ReleaseOneShotLatches();
        return;
    }
    ShiftLatch = 1;
    ShiftText = status::ShiftOn;
    if (ModeTag == status::Letters) ModeTag = status::ShiftLetters;
    if (SymbolsState == 1 && EndsWith(ModeTag, "23")) ModeTag = status::NumbersCapital;
    // FinishChord and not ReleaseOneShotLatches, which would clear the latch just set. The
    // Symbols, Ctrl and Alt chords end their first press the same way.
    FinishChord();
}

// Off -> one-shot -> locked -> off; game controls stay.
void ChordEngine::SymbolsChord() {
    // Only AllSixChord starts and ends game controls; here the chord just uses up the latches.
    if (SymbolsState == 3) {
        ReleaseOneShotLatches();
        return;
    }
    if (SymbolsState == 2) {
        SymbolsState = 0;
        SymbolsText = blanks::Seven;
        if (NumbersState == 1) ModeTag = status::Numbers;
        if (NumbersState == 0) ModeTag = status::Letters;
        ReleaseOneShotLatches();
        return;
    }
    if (SymbolsState == 1) {
        // ReleaseOneShotLatches clears SymbolsState only when it is 1, so the step to 2 has to
        // come before the call for the lock to survive it.
        SymbolsState = 2;
        SymbolsText = status::SymbolsOn;
        ModeTag = status::SymbolsLocked;
        ReleaseOneShotLatches();
        return;
    }
    SymbolsState = 1;
    if (EndsWith(ModeTag, "bc")) ModeTag = status::SymbolsOverLetters;
    if (ModeTag == status::Capitals) ModeTag = status::SymbolsOverCapitals;
    if (ModeTag == status::Numbers) {
        ModeTag = status::NumbersLetter;
        if (ShiftLatch == 1) ModeTag = status::NumbersCapital;
    }
    SymbolsText = status::SymbolsOnce;
    FinishChord();
}

// The order of the tests decides when several states are set: with Shift and Ctrl both latched the
// chord types Shift+F10 and does not enter Braille mode.
void ChordEngine::AllSixChord() {
    if (FunctionKeyMode == 2) {
        FunctionKeyMode = 0;
        // Entering function-key mode leaves NumbersState alone, so it is cleared here to make the
        // way out lead to letters even if numbers were on before.
        NumbersState = 0;
        ModeTag = status::Letters;
        ReleaseOneShotLatches();
        return;
    }
    if (ShiftLatch == 1) {
        world_.typer.TypeKeyString("+{F10}");
        ReleaseOneShotLatches();
        return;
    }
    if (AltLatch == 1) {  // game controls; the release also lets Alt go
        // Tested before the game-controls case below, so Alt with this chord keeps them on when
        // they are on already.
        SymbolsState = 3;
        SymbolsText = status::GameControlsOn;
        ReleaseOneShotLatches();
        return;
    }
    if (SymbolsState == 3) {
        SymbolsState = 0;
        SymbolsText = blanks::Eight;
        ReleaseOneShotLatches();
        return;
    }
    if (CtrlLatch == 1) {
        EnterBrailleMode();
        CtrlLatch = 0;
        CtrlText = blanks::Six;
        ReleaseOneShotLatches();
        return;
    }
    if (SymbolsState == 1) {  // into function-key mode
        SymbolsState = 0;
        SymbolsText = blanks::Eight;
        FunctionKeyMode = 2;
        ModeTag = status::FunctionKeys;
        ReleaseOneShotLatches();
        return;
    }
    if (NumbersState == 1) {
        NumbersState = 0;
        ModeTag = status::Letters;
        ReleaseOneShotLatches();
        return;
    }
    // The cases above have returned for each latch and for one-shot symbols, so there is nothing
    // left to release.
    NumbersState = 1;
    ModeTag = status::Numbers;
    FinishChord();
}

void ChordEngine::CtrlChord() {
    if (CtrlLatch == 1) {
        world_.typer.TypeKeyString("^");  // a lone Ctrl
        // Cleared here because ReleaseOneShotLatches clears nothing during a long hold; the lone
        // Ctrl would otherwise leave the latch on.
        CtrlLatch = 0;
        CtrlText = blanks::Five;
        ReleaseOneShotLatches();
        return;
    }
    CtrlLatch = 1;
    CtrlText = status::CtrlOn;
    FinishChord();
}

void ChordEngine::AltChord() {
    if (AltLatch == 1) {
        world_.typer.TypeKeyString("%");  // a lone Alt
        AltLatch = 0;
        AltText = blanks::Four;
        ReleaseOneShotLatches();
        return;
    }
    AltLatch = 1;
    AltText = status::AltOn;
    FinishChord();
}

// Most typed chords and many mode chords end here. Locked symbols, caps lock, numbers and
// function-key mode are not one-shot and stay; each way out goes through FinishChord.
void ChordEngine::ReleaseOneShotLatches() {
    if (HoldTicks > LongHold) {  // during a long auto-repeat nothing is released
        FinishChord();
        return;
    }
    ShiftText = blanks::Seven;
    if (SymbolsState == 1) {
        SymbolsState = 0;
        SymbolsText = blanks::Eight;
    }
    if (ShiftLatch == 1) {
        ShiftLatch = 0;
        ShiftText = blanks::Six;
    }
    if (AltLatch == 1) {
        AltLatch = 0;
        AltText = blanks::Five;
    }
    if (CtrlLatch == 1) {
        CtrlLatch = 0;
        CtrlText = blanks::Six;
    }
    // Back to the base tag; each test sees the tag as the one before left it.
    if (EndsWith(ModeTag, "bc")) ModeTag = status::Letters;
    if (EndsWith(ModeTag, "BC")) ModeTag = status::Capitals;
    // A tag with none of the three endings is left as it is.
    if (EndsWith(ModeTag, "23")) ModeTag = status::Numbers;
    FinishChord();
}

}  // namespace drev
