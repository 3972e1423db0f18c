// Quick chords through the input-device sources' own event paths, over
// scripted devices: the PC keyboards (keyboard:evdev), each millisecond's
// key events one frame, and a chord pad (evdev:DEVICE).
#include "tests/support/quick_chords.h"
#include "tests/evdev/source_rig.h"

#include <gtest/gtest.h>

namespace drev::testing {
namespace {

constexpr int PcKeyCodes[] = {KEY_F, KEY_D, KEY_S, KEY_J, KEY_K, KEY_L};
constexpr int PadCodes[] = {BTN_0, BTN_1, BTN_2, BTN_3, BTN_4, BTN_5};

// Each millisecond's changes as one frame of the device, with the scan
// codes a USB keyboard sends before each key.
std::vector<std::string> PlayOn(SourceRig& rig, const char* path, const int (&codes)[6], bool scanCodes,
                                const QuickChordCase& c) {
    ScheduledEngine engine(rig.wiring);
    return engine.Run(c.changes, [&](const std::vector<ChordKeyChange>& changes) {
        std::vector<input_event> frame;
        for (const ChordKeyChange& change : changes) {
            const int code = codes[change.ChordKey() - 1];
            if (scanCodes) frame.push_back(Event(EV_MSC, MSC_SCAN, 0x70000 + code));
            frame.push_back(Event(EV_KEY, code, change.Down() ? 1 : 0));
        }
        rig.Send(path, frame);
    });
}

TEST(QuickChords, PcKeyboardChordIsEveryKeyHeldBetweenFirstPressAndLastRelease) {
    for (const QuickChordCase& c : QuickChordCases()) {
        SCOPED_TRACE(c.name);
        SourceRig rig;
        rig.kernel.Add(Keyboard1, PcKeyboard());
        ASSERT_EQ(rig.Start(SourceRig::Keyboards()), "");
        EXPECT_EQ(PlayOn(rig, Keyboard1, PcKeyCodes, true, c), c.typed);
        EXPECT_EQ(rig.Written(), "") << "the chord keys went nowhere else";
        EXPECT_FALSE(rig.wiring.AnySwitchClosed());
    }
}

TEST(QuickChords, ChordPadChordIsEveryKeyHeldBetweenFirstPressAndLastRelease) {
    for (const QuickChordCase& c : QuickChordCases()) {
        SCOPED_TRACE(c.name);
        SourceRig rig;
        rig.kernel.Add(PadPath, SixButtonPad());
        ASSERT_EQ(rig.Start(SourceRig::Pad()), "");
        EXPECT_EQ(PlayOn(rig, PadPath, PadCodes, false, c), c.typed);
        EXPECT_FALSE(rig.wiring.AnySwitchClosed());
    }
}

}  // namespace
}  // namespace drev::testing
