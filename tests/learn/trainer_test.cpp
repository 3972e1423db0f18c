// The trainer's lessons, judging, scores and progress file, with chords
// given as codes and a clock the test moves.
#include "charts/chart_labels.h"
#include "charts/chord_reference.h"
#include "learn/chord_watch.h"
#include "learn/lessons.h"
#include "learn/progress.h"
#include "learn/trainer.h"

#include "tests/engine/engine_rig.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <iostream>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace drev::learn {
namespace {

constexpr int A = 1, B = 2, C = 4, D = 8, E = 16;
using charts::AllSixChord;
using charts::CtrlChord;

// The trainer beside the program's engine: each chord is pressed on that
// engine, which stays in whatever mode the chords leave it, and the trainer
// is told what it typed and the modes it left.
class TrainerTest : public ::testing::Test {
protected:
    double now = 100;
    Trainer trainer{[this] { return now; }};
    charts::EngineProbe program;

    ChordDone Press(int code) {
        std::vector<std::string> typed = program.Press(code);
        return {code, std::move(typed), program.Modes()};
    }
    Verdict Chord(int code) { return trainer.Chord(Press(code)); }
    Verdict ChordsOf(const std::vector<int>& codes) {
        Verdict verdict;
        for (int code : codes) verdict = Chord(code);
        return verdict;
    }
    Verdict AsPrompted() { return ChordsOf(trainer.PromptedChords()); }
};

TEST_F(TrainerTest, LessonsComeInTheOrderTheyAreLearnt) {
    std::vector<std::string> names;
    for (const Lesson& lesson : Lessons()) names.push_back(lesson.name);
    EXPECT_EQ(names, (std::vector<std::string>{"The six single keys", "The most frequent letters",
                                               "The rest of the alphabet", "Capitals and the mode chords",
                                               "Digits, in 123 mode", "Punctuation", "Editing keys",
                                               "Braille cells"}));
    for (const Lesson& lesson : Lessons()) EXPECT_FALSE(lesson.targets.empty()) << lesson.name;
}

// Keys are named so that they are not heard as the letters they type, and
// the prompt names the mode chords first when the program is not in the
// lesson's mode.
// Keys are named so that they are not heard as the letters they type, and
// the prompt names the mode chords first when the program is not in the
// lesson's mode.
TEST_F(TrainerTest, PromptNamesTheKeysAndTheModeChordsFirst) {
    trainer.StartLesson(1);  // the most frequent letters: e, t, a, o, i, n, s, h, ...
    while (trainer.CurrentTarget().words != "h") AsPrompted();
    EXPECT_EQ(trainer.Prompt(), "h, keys A D E, PC keys F J K");
    trainer.StartLesson(3);
    EXPECT_EQ(trainer.Prompt(), "H, keys B E, PC keys D K, then keys A D E, PC keys F J K");
    trainer.StartLesson(4);
    EXPECT_EQ(trainer.Prompt(),
              "1, first to 123 mode, keys A B C D E F, PC keys F D S J K L, then key A, PC key F");
    trainer.StartLesson(7);
    EXPECT_EQ(trainer.Prompt(),
              "a, first to Braille mode, keys A B C D F, PC keys F D S J L, then keys A B C D E F, "
              "PC keys F D S J K L, then dot 1, PC key F");
}

TEST_F(TrainerTest, RightWrongAndStepsAreSaid) {
    trainer.StartLesson(3);  // H: Shift, then A+D+E
    Verdict step = Chord(B | E);
    EXPECT_EQ(step.kind, Verdict::Kind::Step);
    EXPECT_EQ(step.message, "Then keys A D E, PC keys F J K");
    Verdict wrong = Chord(D | E);  // G, not H
    EXPECT_EQ(wrong.kind, Verdict::Kind::Wrong);
    EXPECT_EQ(wrong.message, "Wrong: keys D E gave G. H, keys B E, PC keys D K, then keys A D E, PC keys F J K");
    Chord(B | E);
    Verdict right = Chord(A | D | E);
    EXPECT_EQ(right.kind, Verdict::Kind::Right);
    EXPECT_TRUE(right.message.starts_with("Right: H. Next: E, ")) << right.message;
}

TEST_F(TrainerTest, ModeChordTargetsAreJudgedByTheModeTheyReach) {
    trainer.StartLesson(3);
    while (trainer.CurrentTarget().words != "caps lock") AsPrompted();
    EXPECT_EQ(Chord(B | E).kind, Verdict::Kind::Step);
    EXPECT_EQ(Chord(B | E).kind, Verdict::Kind::Right);
}

// The chord is judged by what the program's engine did in the mode it was
// really in, whatever the lesson's own mode: each case presses the target's
// own chords without the mode chords first.
TEST_F(TrainerTest, AChordInAnotherModeIsJudgedByWhatItReallyDid) {
    struct Case {
        std::size_t lesson;
        std::vector<int> before;  // chords the program had before
        std::string said;
    };
    const Case cases[] = {
        {4, {}, "Wrong: key A gave a. 1, first to 123 mode, keys A B C D E F, PC keys F D S J K L, then key A, "
                "PC key F"},
        {7, {}, "Wrong: key A gave a. a, first to Braille mode, keys A B C D F"},
        {0, {AllSixChord}, "Wrong: key A gave 1. a, first to abc mode, keys A B C D E F"},
        {0, {CtrlChord, AllSixChord}, "Wrong: dot 1 gave a. a, first to abc mode, dots 3 4 5 6"},
    };
    for (const Case& c : cases) {
        charts::EngineProbe fresh;
        program.Restore(fresh.Modes());
        for (int code : c.before) program.Press(code);
        trainer.ModesAre(program.Modes());
        trainer.StartLesson(c.lesson);
        const Verdict verdict = Chord(trainer.CurrentTarget().chords.back());
        EXPECT_EQ(verdict.kind, Verdict::Kind::Wrong) << c.said;
        EXPECT_TRUE(verdict.message.starts_with(c.said)) << verdict.message;
    }
    // A chord the Braille lesson wants, typed outside Braille mode.
    program.Restore(charts::EngineProbe().Modes());
    trainer.ModesAre(program.Modes());
    trainer.StartLesson(7);
    AsPrompted();  // a
    EXPECT_TRUE(Chord(A | B).message.starts_with("Right: b."));
    ChordsOf({charts::NumberSign, AllSixChord});  // out of Braille mode
    EXPECT_TRUE(Chord(A | B).message.starts_with("Wrong: keys A B gave o. c, first to Braille mode"));
}

// The second round of the capitals lesson begins in the mode its first
// round left: the prompt leads out of it, and its own chords alone are wrong.
TEST_F(TrainerTest, TheSecondRoundStartsFromTheModeTheFirstLeft) {
    trainer.StartLesson(3);
    for (std::size_t i = 0; i < Lessons()[3].targets.size(); ++i) AsPrompted();
    EXPECT_EQ(trainer.CurrentTarget().words, "H");
    EXPECT_TRUE(trainer.Prompt().starts_with("H, first to abc mode, ")) << trainer.Prompt();
    EXPECT_EQ(ChordsOf(trainer.CurrentTarget().chords).kind, Verdict::Kind::Wrong);
    EXPECT_EQ(AsPrompted().kind, Verdict::Kind::Right);
}

// From 123 mode, Ctrl then 123 leads into Braille mode as from abc mode:
// the steps of the way in, and said so.
TEST_F(TrainerTest, TheWayIntoBrailleModeFrom123ModeIsTakenStepByStep) {
    ChordsOf({AllSixChord});
    trainer.ModesAre(program.Modes());
    trainer.StartLesson(7);
    EXPECT_EQ(Chord(CtrlChord).kind, Verdict::Kind::Step);
    EXPECT_EQ(trainer.Explain(Press(AllSixChord)), "keys A B C D E F: 123 chord: to Braille mode");
    EXPECT_EQ(trainer.Prompt(), "a, dot 1, PC key F");
}

TEST_F(TrainerTest, WhatDoesThisChordDoSaysWhatItDidInTheRealMode) {
    trainer.StartLesson(0);
    EXPECT_EQ(trainer.Explain(Press(A | D | E)), "keys A D E: h");
    EXPECT_EQ(trainer.Explain(Press(B | E)), "keys B E: Shift chord: to Shift once");
    EXPECT_EQ(trainer.Explain(Press(B | E)), "keys B E: Shift chord: Shift+, then to caps lock");
    EXPECT_EQ(trainer.Explain(Press(B | E)), "keys B E: Shift chord: to abc mode");
    EXPECT_EQ(trainer.Explain(Press(CtrlChord)), "keys A B C D F: Ctrl chord: Ctrl for one chord");
    EXPECT_EQ(trainer.Explain(Press(AllSixChord)), "keys A B C D E F: 123 chord: to Braille mode");
    EXPECT_EQ(trainer.Explain(Press(A | B)), "dots 1 2: b");
    // In Braille mode, which the abc lesson is not in: the way out first.
    EXPECT_EQ(trainer.Prompt(), "a, first to abc mode, dots 3 4 5 6, PC keys S J K L, then dots 1 2 3 4 5 6, "
                                "PC keys F D S J K L, then key A, PC key F");
    EXPECT_EQ(trainer.LessonScores()[0].chords, 0);
}

TEST_F(TrainerTest, ScoresCountAccuracyAndChordsPerMinute) {
    trainer.StartLesson(0);  // a, b, c, ...
    now += 2;
    Chord(B);  // wrong
    now += 1;
    Chord(A);  // right
    now += 3;
    Chord(B);  // right
    const Score& lesson = trainer.LessonScores()[0];
    EXPECT_EQ(lesson.chords, 3);
    EXPECT_EQ(lesson.right, 2);
    EXPECT_DOUBLE_EQ(lesson.seconds, 6);
    EXPECT_DOUBLE_EQ(lesson.ChordsPerMinute(), 30);
    ASSERT_EQ(trainer.TargetScores().size(), 2u);
    EXPECT_EQ(trainer.TargetScores()[0].target, "a");
    EXPECT_EQ(trainer.TargetScores()[0].score.chords, 2);
    EXPECT_EQ(trainer.TargetScores()[0].score.right, 1);
}

// Every lesson, one after another, in whatever mode the one before left
// the program: the chords the prompt names, mode chords included, are
// right every time.
TEST_F(TrainerTest, EveryLessonIsCompletedWithTheChordsItsPromptsName) {
    for (std::size_t lesson = 0; lesson < Lessons().size(); ++lesson) {
        trainer.StartLesson(lesson);
        for (std::size_t round = 0; round < 2; ++round)
            for (std::size_t i = 0; i < Lessons()[lesson].targets.size(); ++i) {
                const std::string prompt = trainer.Prompt();
                EXPECT_EQ(AsPrompted().kind, Verdict::Kind::Right) << Lessons()[lesson].name << ": " << prompt;
            }
        EXPECT_DOUBLE_EQ(trainer.LessonScores()[lesson].Accuracy(), 100) << Lessons()[lesson].name;
    }
}

// What the trainer says is heard whole: punctuation by its name, and no
// semicolons, in the prompts, the verdicts and the reference.
TEST_F(TrainerTest, PunctuationIsSaidByItsName) {
    trainer.StartLesson(5);
    std::vector<std::string> words;
    for (const Target& target : Lessons()[5].targets) words.push_back(target.words);
    EXPECT_EQ(words, (std::vector<std::string>{"full stop", "comma", "exclamation mark", "question mark", "hyphen",
                                               "apostrophe", "slash"}));
    EXPECT_EQ(Chord(C | D).message, "Wrong: keys C D gave exclamation mark. full stop, keys B F, PC keys D L");
    EXPECT_TRUE(AsPrompted().message.starts_with("Right: full stop. Next: comma, ")) ;
    const std::string unsaid = "!?'/;\"=-()";
    for (std::size_t lesson = 0; lesson < Lessons().size(); ++lesson) {
        trainer.StartLesson(lesson);
        for (std::size_t i = 0; i < Lessons()[lesson].targets.size(); ++i) {
            for (const std::string& said : {trainer.Prompt(), Chord(A).message, AsPrompted().message})
                EXPECT_EQ(said.find_first_of(unsaid), std::string::npos) << said;
        }
    }
    for (const charts::ReferenceMode& mode : charts::ReferenceModes())
        for (const charts::ChordDoes& chord : charts::ChordsOfMode(mode)) {
            const std::string line = charts::ReferenceLine(chord, mode.braille);
            EXPECT_EQ(line.find_first_of(unsaid), std::string::npos) << mode.name << ": " << line;
        }
    // Every ASCII punctuation character, as typed alone: named, no sign left.
    for (char c : std::string("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~")) {
        const bool reserved = std::string("+^%~(){}[]").find(c) != std::string::npos;
        const std::string keyString = reserved ? "{" + std::string(1, c) + "}" : std::string(1, c);
        const std::string heard = charts::HeardText(keyString);
        EXPECT_FALSE(heard.empty()) << keyString;
        EXPECT_EQ(heard.find_first_of("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"), std::string::npos)
            << keyString << " is heard as " << heard;
    }
    EXPECT_EQ(charts::HeardText("^,"), "Ctrl+comma");
    EXPECT_EQ(charts::HeardText("e.g"), "e, full stop, g");
}

class ProgressTest : public ::testing::Test {
protected:
    // A folder of this run's own: two runs side by side never share it.
    std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("drev-progress-test-" + std::to_string(getpid()));
    std::filesystem::path file = dir / "drev-keyboard" / "progress.tsv";
    void SetUp() override { std::filesystem::remove_all(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(ProgressTest, SessionsAreKeptAndSummedPerTarget) {
    const std::vector<SessionRecord> first{{1, "Punctuation", {10, 8, 30}}};
    const std::vector<TargetScore> targets{{"Punctuation", ".", {4, 3, 10}}};
    ASSERT_FALSE(AppendSession(file, 1, first, targets));
    ASSERT_FALSE(AppendSession(file, 2, {{2, "Punctuation", {10, 10, 20}}}, targets));
    const Progress progress = ReadProgress(file);
    EXPECT_TRUE(progress.problems.empty());
    ASSERT_EQ(progress.sessions.size(), 2u);
    EXPECT_EQ(progress.LastSession(), 2);
    EXPECT_DOUBLE_EQ(progress.sessions[1].score.ChordsPerMinute(), 30);
    ASSERT_EQ(progress.targets.size(), 1u);
    EXPECT_EQ(progress.targets[0].score.chords, 8);
    EXPECT_EQ(ProgressLines(progress),
              (std::vector<std::string>{"Session 1, Punctuation: 80% right, 20 chords per minute",
                                        "Session 2, Punctuation: 100% right, 30 chords per minute",
                                        ".: 75% right of 8, speed after 10 chords"}));
}

TEST_F(ProgressTest, LinesNotUnderstoodAreNamedAndKept) {
    ASSERT_FALSE(AppendSession(file, 1, {{1, "Punctuation", {2, 1, 5}}}, {}));
    { std::ofstream(file, std::ios::app) << "session\t2\tPunctuation\t3\t9\t5\nnonsense\n"; }  // 9 right of 3
    const Progress progress = ReadProgress(file);
    EXPECT_EQ(progress.sessions.size(), 1u);
    ASSERT_EQ(progress.problems.size(), 2u);
    EXPECT_NE(progress.problems[0].find("line 2 is not a progress record"), std::string::npos);
    ASSERT_FALSE(AppendSession(file, 2, {{2, "Punctuation", {1, 1, 1}}}, {}));
    EXPECT_EQ(ReadProgress(file).problems.size(), 2u);  // still there
    EXPECT_TRUE(ReadProgress(dir / "none.tsv").sessions.empty());
}

// A last line left without its line end (an editor, a full disk) is not
// glued to the next session: both records stay readable.
TEST_F(ProgressTest, ALastLineWithoutItsEndStaysWhole) {
    std::filesystem::create_directories(file.parent_path());
    { std::ofstream(file) << "session\t1\tPunctuation\t2\t1\t5"; }
    ASSERT_FALSE(AppendSession(file, 2, {{2, "Punctuation", {4, 4, 6}}}, {}));
    const Progress progress = ReadProgress(file);
    EXPECT_TRUE(progress.problems.empty()) << progress.problems.front();
    ASSERT_EQ(progress.sessions.size(), 2u);
    EXPECT_EQ(progress.sessions[0].score.chords, 2);
    EXPECT_EQ(progress.NextSession(), 3);
}

// Numbers past any real practice: the record is left unread in the file,
// no figure shown overflows, and the next session can always be kept and
// read back.
TEST_F(ProgressTest, NumbersPastAnyPracticeNeitherOverflowNorLockTheFileOut) {
    struct Case {
        const char* what;
        std::string lines;
        std::size_t read;  // session records understood
    };
    const Case cases[] = {
        {"a session number of INT_MAX", "session\t2147483647\tPunctuation\t2\t1\t5\n", 0},
        {"counts of INT_MAX", "session\t1\tPunctuation\t2147483647\t2147483647\t0.1\n"
                              "target\tPunctuation\t.\t2147483647\t2147483647\t0.1\n", 0},
        {"a million sessions", "session\t1000000\tPunctuation\t2\t1\t5\n", 1},
        {"seconds past any session", "session\t1\tPunctuation\t2\t1\t1e300\n", 0},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(file.parent_path());
        { std::ofstream(file) << c.lines; }
        const Progress before = ReadProgress(file);
        EXPECT_EQ(before.sessions.size(), c.read) << c.what;
        const int next = before.NextSession();
        ASSERT_GT(next, before.LastSession()) << c.what;
        ASSERT_FALSE(AppendSession(file, next, {{next, "Punctuation", {3, 3, 6}}}, {{"Punctuation", ".", {3, 3, 6}}}))
            << c.what;
        const Progress after = ReadProgress(file);
        EXPECT_EQ(after.sessions.size(), c.read + 1) << c.what << ": the next session is not read back";
        EXPECT_EQ(after.problems.size(), before.problems.size()) << c.what;
        for (const std::string& line : ProgressLines(after)) EXPECT_EQ(line.find('-'), std::string::npos) << line;
    }
}

// Sums over many records stay inside an int.
TEST_F(ProgressTest, SumsOfManyRecordsSaturate) {
    std::filesystem::create_directories(file.parent_path());
    {
        std::ofstream out(file);
        for (int i = 0; i < 3000; ++i) out << "target\tPunctuation\t.\t1000000\t1000000\t60\n";
    }
    const Progress progress = ReadProgress(file);
    ASSERT_EQ(progress.targets.size(), 1u);
    EXPECT_EQ(progress.targets[0].score.chords, INT_MAX);
    EXPECT_EQ(ProgressLines(progress).back().find('-'), std::string::npos) << ProgressLines(progress).back();
}

// A FIFO or a device where the file should be is neither read (it would
// never end) nor written, and says so in one line.
TEST_F(ProgressTest, AFileThatIsNoRegularFileIsNeitherReadNorWritten) {
    std::filesystem::create_directories(file.parent_path());
    for (const bool fifo : {true, false}) {
        std::filesystem::remove(file);
        if (fifo)
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        else
            std::filesystem::create_symlink("/dev/zero", file);
        const Progress progress = ReadProgress(file);
        ASSERT_EQ(progress.problems.size(), 1u);
        EXPECT_NE(progress.problems[0].find("is not a regular file"), std::string::npos) << progress.problems[0];
        const auto refused = AppendSession(file, 1, {{1, "Punctuation", {1, 1, 1}}}, {});
        ASSERT_TRUE(refused);
        EXPECT_NE(refused->find("is not a regular file"), std::string::npos) << *refused;
    }
}

// Years of sessions: the trainer holds the latest, counts the rest, and
// numbers the next session after all of them.
TEST_F(ProgressTest, ALongFileShowsTheLatestSessions) {
    std::filesystem::create_directories(file.parent_path());
    {
        std::ofstream out(file);
        for (int i = 1; i <= 3000; ++i) out << "session\t" << (i == 10 ? 5000 : i) << "\tPunctuation\t2\t1\t5\n";
    }
    const Progress progress = ReadProgress(file);
    EXPECT_EQ(progress.sessions.size(), ShownSessions);
    EXPECT_EQ(progress.earlierSessions, 3000 - ShownSessions);
    EXPECT_EQ(progress.sessions.back().session, 3000);
    EXPECT_EQ(progress.NextSession(), 5001);  // after a record no longer shown
    EXPECT_EQ(ProgressLines(progress).front(), "2000 earlier records are kept in the file, not shown");
}

// Lines of garbage are named a few at a time, not one message per line.
TEST_F(ProgressTest, ManyLinesNotUnderstoodAreCounted) {
    std::filesystem::create_directories(file.parent_path());
    { std::ofstream(file) << std::string(100000, '\n'); }
    const Progress progress = ReadProgress(file);
    ASSERT_EQ(progress.problems.size(), 6u);
    EXPECT_NE(progress.problems.back().find("99995 more lines"), std::string::npos) << progress.problems.back();
}

TEST_F(ProgressTest, WithoutAHomeNothingIsWrittenInTheCurrentFolder) {
    const char* home = std::getenv("HOME");
    const std::string keptHome = home != nullptr ? home : "";
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    EXPECT_TRUE(ProgressFile().empty());
    const auto refused = AppendSession(ProgressFile(), 1, {{1, "Punctuation", {1, 1, 1}}}, {});
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("HOME"), std::string::npos) << *refused;
    EXPECT_TRUE(ReadProgress(ProgressFile()).sessions.empty());
    if (!keptHome.empty()) setenv("HOME", keptHome.c_str(), 1);
}

TEST_F(ProgressTest, FileLiesUnderTheXdgDataDirectory) {
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(ProgressFile(), "/data/home/drev-keyboard/progress.tsv");
    setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
    setenv("HOME", "/home/learner", 1);
    EXPECT_EQ(ProgressFile(), "/home/learner/.local/share/drev-keyboard/progress.tsv");
}

TEST(ChordWatchTest, EachChordTheEngineActsOnOnceAlsoWhenItRepeats) {
    testing::EngineRig rig;
    ChordWatch watch;
    std::vector<int> seen;
    const auto run = [&](std::string_view ticks) {
        std::string all(ticks);
        std::size_t at = 0;
        while (at < all.size()) {
            std::size_t end = all.find(' ', at);
            if (end == std::string::npos) end = all.size();
            rig.Run(all.substr(at, end - at));
            if (auto code = watch.AfterTick(rig.engine)) seen.push_back(*code);
            at = end + 1;
        }
    };
    run("AD - BE - A");
    for (int i = 0; i < 30; ++i) run("A");  // held on: repeats
    run("- -");
    EXPECT_EQ(seen, (std::vector<int>{A | D, B | E, A}));
}

}  // namespace
}  // namespace drev::learn
