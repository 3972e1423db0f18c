// The key tables of the keyboard sources.
#include "platform/source/pc_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace drev {
namespace {

TEST(PcKeysTest, ToggleKeysAreFoundByNameInAnyCase) {
    struct Case {
        const char* name;
        unsigned evdevCode;  // 0: no such toggle key
    };
    // The second group must all miss: part of a name, a trailing space, an empty name and a plain
    // letter, so matching ignores case but nothing else.
    const Case cases[] = {
        {"scrolllock", 70}, {"ScrollLock", 70}, {"SCROLLLOCK", 70}, {"pause", 119}, {"F12", 88},
        {"f1", 59}, {"menu", 127}, {"prtsc", 99},
        {"scroll", 0}, {"f13", 0}, {"", 0}, {"scrolllock ", 0}, {"a", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto key = FindToggleKey(c.name);
        // A miss reads as code 0, so one comparison checks hits and misses alike.
        EXPECT_EQ(key ? key->evdevCode : 0u, c.evdevCode);
    }
    EXPECT_EQ(DefaultToggleKey.shown, "Scroll Lock");
}

TEST(PcKeysTest, TheTextSaysWhatTheTableHolds) {
    std::string text;
    for (const PcChordKey& key : PcChordKeys) {
        text += key.letter;
        // chordKey counts from 1: F with chord key 1 adds "FA".
        text += static_cast<char>('A' + key.chordKey - 1);
    }
    EXPECT_EQ(text, "FADBSCJDKELF");
    EXPECT_EQ(PcChordKeysText, "F D S = A B C, J K L = D E F");
    // Evdev code 36 is J, chord key D, the fourth; 30 is the A key, no chord key, hence 0.
    EXPECT_EQ(ChordKeyAt(36), 4);
    EXPECT_EQ(ChordKeyAt(30), 0);
}

}  // namespace
}  // namespace drev
