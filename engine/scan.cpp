// The poll tick: scan the six keys, collect the chord, and decide whether it
// is complete, due for repeat, dropped, or still being formed.
#include "engine/chord_engine.h"

namespace drev {
namespace {

constexpr Int16 KeySenseBit = 8;     // status bit 3: 0 = the driven key is down
constexpr int ScanPasses = 2;        // a key counts if found down in either pass
constexpr Int16 RepeatThreshold = 15;
constexpr Int16 HoldWrapFrom = 255;  // keeps HoldTicks bounded, above the threshold
constexpr Int16 HoldWrapTo = 16;
constexpr Int16 LongHold = 30;

}  // namespace

void ChordEngine::ScanKeys() {
    KeyDown.fill(0);
    AnyKeyDown = 0;
    ScanChord = 0;
    for (int pass = 0; pass < ScanPasses; ++pass) {
        for (int k = 1; k <= KeyCount; ++k) {
            // Drive key k's line low; read the return line at once, no delay.
            world_.port.vbOut(DataRegister, static_cast<Int16>(tables_.KeyWeight[k] ^ 255));
            if ((world_.port.vbInp(StatusRegister) & KeySenseBit) == 0) {
                KeyDown[k] = 1;
                AnyKeyDown = 1;
            }
        }
    }
    for (int k = 1; k <= KeyCount; ++k) ScanChord = static_cast<Int16>(ScanChord + (KeyDown[k] << (k - 1)));
}

void ChordEngine::PollTick() {
    ScanAndInterpret();
    TakeBrailleKeys();
}

void ChordEngine::ScanAndInterpret() {
    ScanKeys();
    if (ScanChord > HeldChord) HeldChord = ScanChord;

    const auto interpret = [this] {
        if (BrailleMode == 1)
            InterpretBrailleChord();
        else
            InterpretChord();
    };

    if (HeldChord == 0) {  // idle
        RepeatChord = 0;
        const bool afterLongHold = HoldTicks > LongHold;
        HoldTicks = 0;
        if (afterLongHold) {
            if (BrailleMode == 1 && brailleTable_ != nullptr)
                PrintTableStatusLine();  // a long hold of a control cell: the word stays shown
            else
                ReleaseOneShotLatches();
        }
        return;
    }

    if (AnyKeyDown == 1) {  // keys held: forming or repeating
        ++HoldTicks;
        if (HoldTicks <= RepeatThreshold) return;
        if (HoldTicks == HoldWrapFrom) HoldTicks = HoldWrapTo;
        if (ScanChord < RepeatChord) {  // a key of the repeating chord was let go
            HoldTicks = 0;
            ReleaseOneShotLatches();
            return;
        }
        repeatOfHold_ = RepeatChord == HeldChord;
        RepeatChord = HeldChord;
        interpret();
        return;
    }

    // All keys up with a chord pending.
    if (RepeatChord > 0) {
        // The chord was already typed by its repeats: drop it. Clearing the
        // repeat here lets a chord pressed in the very next tick count, and
        // clearing the hold count makes that chord's count start afresh.
        RepeatChord = 0;
        FinishChord();
        HoldTicks = 0;
        return;
    }
    interpret();
    // Each chord's hold count starts afresh, so chords typed with one-tick
    // gaps never add up into a repeat.
    HoldTicks = 0;
}

}  // namespace drev
