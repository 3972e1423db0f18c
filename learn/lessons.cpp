/*
 * Builds the lessons by trying chords on an engine probe instead of keeping a table of answers, so
 * the targets follow the layout in use. Typing searches for the chords behind one key-string,
 * TypingAll does so for a list, and MakeLessons assembles the results. Lessons keeps the finished
 * list until the layout generation changes.
 */
#include "learn/lessons.h"

#include "charts/chart_labels.h"
#include "charts/chord_reference.h"
#include "engine/layout/chord_layout.h"
#include "engine/text/cp1252.h"
#include "learn/layout_letters.h"

#include <optional>
#include <stdexcept>

namespace drev::learn {
namespace {

using charts::EngineProbe;

// Each call starts a new probe, so no mode or modifier carries over from an earlier trial. Only
// what the last chord typed is returned; earlier output is dropped, and no chords give an empty
// result.
std::vector<std::string> TypedAfter(const std::vector<int>& start, const std::vector<int>& chords) {
    EngineProbe probe;
    for (int code : start) probe.Press(code);
    std::vector<std::string> typed;
    for (int code : chords) typed = probe.Press(code);
    return typed;
}

// The target typing a key-string (UTF-8) with one chord in the lesson's
// mode, or with Shift first when one chord cannot; none when a layout of
// one's own has no chord for it.
std::optional<Target> Typing(const std::vector<int>& start, const std::string& keyString) {
    // All 63 chords are tried alone before any is tried after Shift, so the shortest way wins, and
    // among equals the lowest code. A key-string without a chord costs 126 probes.
    for (const std::vector<int>& before : {std::vector<int>{}, std::vector<int>{charts::ShiftChord}})
        for (int code = 1; code <= 63; ++code) {
            std::vector<int> chords = before;
            chords.push_back(code);
            const std::vector<std::string> typed = TypedAfter(start, chords);
            // The chord must type this key-string and nothing more; one that types it along with
            // another does not count.
            if (typed.size() == 1 && typed.front() == keyString)
                return Target{charts::HeardUtf8Text(keyString), chords, typed};
        }
    // A missing chord is tolerated only with a layout in use; with the built-in one it means the
    // lesson list and the tables disagree.
    if (LayoutInUse() != nullptr) return std::nullopt;
    throw std::logic_error("no chord types \"" + keyString + "\"");
}

// A target that is a mode of the reference: its way, typing nothing.
Target Mode(const std::string& name) {
    for (const charts::ReferenceMode& mode : charts::ReferenceModes())
        if (mode.name == name) return {mode.name, mode.way, TypedAfter({}, mode.way)};
    throw std::logic_error("no mode " + name);
}

template <typename KeyStrings>
std::vector<Target> TypingAll(const std::vector<int>& start, const KeyStrings& keyStrings) {
    // Targets keep the order of the key-strings; those without a chord are skipped.
    std::vector<Target> targets;
    for (const auto& keyString : keyStrings)
        if (std::optional<Target> target = Typing(start, keyString)) targets.push_back(std::move(*target));
    return targets;
}

// A braced list cannot deduce the template's parameter, so this overload takes it. The explicit
// template argument below keeps it from calling itself.
std::vector<Target> TypingAll(const std::vector<int>& start, std::initializer_list<const char*> keyStrings) {
    return TypingAll<std::initializer_list<const char*>>(start, keyStrings);
}

std::vector<Lesson> MakeLessons() {
    using namespace charts;
    // The chords pressed before each target to enter the lesson's mode; abc needs none.
    const std::vector<int> abc{}, numbers{AllSixChord}, braille{CtrlChord, AllSixChord};
    std::vector<Target> capitalsAndModes = TypingAll(abc, {"H", "E", "T", "A"});
    for (const char* mode : {"caps lock", "123 mode", "Symbols once", "Symbols for good"})
        capitalsAndModes.push_back(Mode(mode));
    // The first three lessons must keep their places: the layout's letters are inserted at index
    // 3, before empty lessons are erased.
    std::vector<Lesson> lessons{
        {"The six single keys", abc, false, TypingAll(abc, {"a", "b", "c", "d", "e", "f"})},
        {"The most frequent letters", abc, false, TypingAll(abc, {"e", "t", "a", "o", "i", "n", "s", "h", "r"})},
        {"The rest of the alphabet", abc, false,
         TypingAll(abc, {"g", "j", "k", "l", "m", "p", "q", "u", "v", "w", "x", "y", "z"})},
        {"Capitals and the mode chords", abc, false, capitalsAndModes},
        {"Digits, in 123 mode", numbers, false,
         TypingAll(numbers, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"})},
        {"Punctuation", abc, false, TypingAll(abc, {".", ",", "!", "?", "-", "'", "/"})},
        {"Editing keys", abc, false,
         TypingAll(abc, {" ", "{ENTER}", "{BS}", "{TAB}", "{DEL}", "{ESC}", "{UP}", "{DOWN}", "{LEFT}", "{RIGHT}",
                         "{HOME}", "{END}"})},
        {"Braille cells", braille, true,
         TypingAll(braille, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q",
                             "r", "s", "t", "u", "v", "w", "x", "y", "z"})},
    };
    // A layout's own letters come after the rest of the alphabet.
    if (std::vector<Target> letters = TypingAll(abc, LayoutLetters()); !letters.empty())
        lessons.insert(lessons.begin() + 3, Lesson{"The layout's own letters", abc, false, std::move(letters)});
    // A lesson whose every target a layout took away is left out.
    std::erase_if(lessons, [](const Lesson& lesson) { return lesson.targets.empty(); });
    return lessons;
}

}  // namespace

// The reference stays good, but a call after a layout change replaces the contents, so references
// to single lessons do not outlive it.
const std::vector<Lesson>& Lessons() {
    // Made again only for another layout: the program chooses one at start.
    static std::vector<Lesson> lessons;
    // Empty at first, which differs from any generation, so the first call always builds.
    static std::optional<unsigned> madeFor;
    if (madeFor != LayoutGeneration()) {
        lessons = MakeLessons();
        // Set only after MakeLessons succeeds; if it throws, the next call tries again.
        madeFor = LayoutGeneration();
    }
    return lessons;
}

std::string ChordKeysShort(int code, bool braille) {
    return braille ? charts::DotNames(code) : charts::KeyWords(code);
}

// The short form, then the same chord as keys of a PC keyboard, parted by a comma.
std::string ChordKeysText(int code, bool braille) {
    return ChordKeysShort(code, braille) + ", " + charts::PcKeyWords(code);
}

}  // namespace drev::learn
