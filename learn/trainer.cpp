#include "trainer.h"

#include "chart_labels.h"
#include "chord_reference.h"

#include <cmath>

namespace drev::learn {
namespace {

// What the engine does for a run of chords from the start: what the last
// one typed and the mode it leaves.
struct Outcome {
    std::vector<std::string> typed;
    charts::ModeState mode;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome OutcomeOf(const std::vector<int>& start, const std::vector<int>& chords) {
    charts::EngineProbe probe;
    for (int code : start) probe.Press(code);
    std::vector<std::string> typed;
    for (int code : chords) typed = probe.Press(code);
    return {typed, probe.Mode()};
}

std::vector<int> Joined(std::vector<int> first, const std::vector<int>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

std::string Percent(double value) { return std::to_string(int(std::lround(value))) + "%"; }

}  // namespace

Trainer::Trainer(std::function<double()> clock)
    : clock_(std::move(clock)), lessonScores_(Lessons().size()) {
    StartLesson(0);
}

void Trainer::StartLesson(std::size_t lesson) {
    lesson_ = lesson < Lessons().size() ? lesson : 0;
    ShowTarget(0);
}

const Lesson& Trainer::CurrentLesson() const { return Lessons()[lesson_]; }
const Target& Trainer::CurrentTarget() const { return CurrentLesson().targets[target_]; }
std::string Trainer::Prompt() const { return TargetPrompt(CurrentTarget()); }

void Trainer::ShowTarget(std::size_t target) {
    target_ = target;
    pressed_.clear();
    shownAt_ = clock_();
}

void Trainer::Count(bool right) {
    const double now = clock_();
    const Score chord{1, right ? 1 : 0, now - shownAt_};
    shownAt_ = now;
    lessonScores_[lesson_].Add(chord);
    for (TargetScore& score : targetScores_)
        if (score.lesson == CurrentLesson().name && score.target == CurrentTarget().words) {
            score.score.Add(chord);
            return;
        }
    targetScores_.push_back({CurrentLesson().name, CurrentTarget().words, chord});
}

Verdict Trainer::Chord(int code) {
    const Lesson& lesson = CurrentLesson();
    const Target& target = CurrentTarget();
    const bool last = pressed_.size() + 1 >= target.chords.size();
    if (!last && code == target.chords[pressed_.size()]) {
        pressed_.push_back(code);
        return {Verdict::Kind::Step, "Then " + ChordKeysText(target.chords[pressed_.size()])};
    }

    // Judged by what the engine does: any chord that gives the target is right.
    std::vector<int> chords = pressed_;
    chords.push_back(code);
    if (OutcomeOf(lesson.start, chords) == OutcomeOf(lesson.start, target.chords)) {
        Count(true);
        const std::string done = "Right: " + target.words + ". ";
        if (target_ + 1 < lesson.targets.size()) {
            ShowTarget(target_ + 1);
            return {Verdict::Kind::Right, done + "Next: " + Prompt()};
        }
        const Score& score = lessonScores_[lesson_];
        ShowTarget(0);
        return {Verdict::Kind::Right, done + "Lesson done: " + Percent(score.Accuracy()) + " right, " +
                                          std::to_string(int(std::lround(score.ChordsPerMinute()))) +
                                          " chords per minute. Again: " + Prompt()};
    }

    Count(false);
    const std::string did = charts::WhatChordDoes(Joined(lesson.start, pressed_), code, lesson.braille);
    pressed_.clear();
    return {Verdict::Kind::Wrong, "Wrong: " + charts::ChordName(code) + " gave " + did + ". " + Prompt()};
}

std::string Trainer::WhatWouldItDo(int code) const {
    const Lesson& lesson = CurrentLesson();
    return charts::ChordName(code) + ": " + charts::WhatChordDoes(Joined(lesson.start, pressed_), code, lesson.braille);
}

}  // namespace drev::learn
