// The trainer and the reference with a layout of one's own: a lesson of the
// layout's letters in its language's order, lessons without what a layout
// took away, and the reference saying what a changed cell types.
#include "charts/chord_reference.h"
#include "learn/lessons.h"
#include "learn/trainer.h"

#include "tests/support/scoped_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drev::learn {
namespace {

const Lesson* Find(const std::string& name) {
    for (const Lesson& lesson : Lessons())
        if (lesson.name == name) return &lesson;
    return nullptr;
}

std::vector<std::string> Words(const Lesson& lesson) {
    std::vector<std::string> words;
    for (const Target& target : lesson.targets) words.push_back(target.words);
    return words;
}

TEST(LayoutLessons, TheLayoutsLettersComeInItsLanguagesOrderAfterTheAlphabet) {
    testing::ScopedLayout layout(
        "language pl\n"
        "AC letters \xC5\x82\n"    // ł, the most frequent
        "ACD letters \xC4\x85\n"   // ą
        "ACE letters \xC4\x99\n"   // ę, more frequent than ą
        "ABE letters \xC3\x9F\n"   // ß, in no Polish order: last; q is gone
        "ABE capitals \xC3\x9F\n");
    ASSERT_EQ(Lessons()[3].name, "The layout's own letters");
    // ö on ACF stays from the built-in layout: not Polish, after the Polish letters in row order
    EXPECT_EQ(Words(Lessons()[3]), (std::vector<std::string>{"\xC5\x82", "\xC4\x99", "\xC4\x85", "\xC3\x9F", "\xC3\xB6"}));
    const Lesson* rest = Find("The rest of the alphabet");
    ASSERT_NE(rest, nullptr);
    for (const std::string& words : Words(*rest)) EXPECT_NE(words, "q");

    Trainer trainer([] { return 0.0; });
    trainer.StartLesson(3);
    const Target target = trainer.CurrentTarget();
    EXPECT_EQ(target.chords, std::vector<int>{5});  // A+C
    charts::EngineProbe program;  // the program's engine, which the chord is pressed on
    std::vector<std::string> typed = program.Press(5);
    EXPECT_EQ(trainer.Chord({5, std::move(typed), program.Modes()}).kind, Verdict::Kind::Right);
}

TEST(LayoutLessons, TheBuiltInLayoutHasNoLessonOfItsOwn) {
    EXPECT_EQ(Find("The layout's own letters"), nullptr);
    { testing::ScopedLayout layout("AC letters x\n"); }
    EXPECT_EQ(Find("The layout's own letters"), nullptr);
    EXPECT_EQ(Lessons().size(), 8u);
}

TEST(LayoutReference, SaysWhatAChangedCellTypes) {
    testing::ScopedLayout layout("ABE letters \xC3\x9F\nABDF letters hello\n");
    const charts::ReferenceMode& abc = charts::ReferenceModes().front();
    std::vector<std::string> lines;
    for (const charts::ChordDoes& chord : charts::ChordsOfMode(abc)) lines.push_back(charts::ReferenceLine(chord, false));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\xC3\x9F, keys A B E"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "hello, keys A B D F"), lines.end());
}

}  // namespace
}  // namespace drev::learn
