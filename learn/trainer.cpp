#include "learn/trainer.h"

#include "charts/chart_labels.h"
#include "charts/chord_reference.h"
#include "learn/mode_way.h"

#include <cmath>

namespace drev::learn {
namespace {

using charts::EngineProbe;
using charts::ModeState;

// The modes of a fresh engine after a run of chords.
ChordEngine::Modes ModesAfter(const std::vector<int>& chords) {
    EngineProbe probe;
    for (int code : chords) probe.Press(code);
    return probe.Modes();
}

// The mode states a target passes: its lesson's mode before its first chord,
// then after each of its chords.
std::vector<ModeState> StatesOf(const Lesson& lesson, const Target& target) {
    EngineProbe probe;
    for (int code : lesson.start) probe.Press(code);
    std::vector<ModeState> states{probe.Mode()};
    for (int code : target.chords) {
        probe.Press(code);
        states.push_back(probe.Mode());
    }
    return states;
}

// What a held chord typed: its key-strings once, or again and again as it
// repeated.
bool TypedOnceOrRepeated(const std::vector<std::string>& typed, const std::vector<std::string>& once) {
    if (once.empty() || typed.empty() || typed.size() % once.size() != 0) return false;
    for (std::size_t i = 0; i < typed.size(); ++i)
        if (typed[i] != once[i % once.size()]) return false;
    return true;
}

// The keys of chords pressed one after another from some modes: dots while
// in Braille mode, keys otherwise.
std::string ChordsText(const ChordEngine::Modes& from, const std::vector<int>& chords) {
    EngineProbe probe;
    probe.Restore(from);
    std::string text;
    for (int code : chords) {
        text += (text.empty() ? "" : ", then ") + ChordKeysText(code, probe.Mode().brailleMode == 1);
        probe.Press(code);
    }
    return text;
}

std::string Percent(double value) { return std::to_string(int(std::lround(value))) + "%"; }

}  // namespace

Trainer::Trainer(std::function<double()> clock)
    : clock_(std::move(clock)), modes_(ModesAfter({})), lessonScores_(Lessons().size()) {
    StartLesson(0);
}

void Trainer::StartLesson(std::size_t lesson) {
    lesson_ = lesson < Lessons().size() ? lesson : 0;
    ShowTarget(0);
}

const Lesson& Trainer::CurrentLesson() const { return Lessons()[lesson_]; }
const Target& Trainer::CurrentTarget() const { return CurrentLesson().targets[target_]; }

void Trainer::ModesAre(const ChordEngine::Modes& modes) {
    modes_ = modes;
    plan_ = PlanFrom(modes_);
}

Trainer::Plan Trainer::PlanFrom(const ChordEngine::Modes& modes) const {
    const Target& target = CurrentTarget();
    const std::vector<ModeState> states = StatesOf(CurrentLesson(), target);
    // Any state on the target's own way will do, the fewest chords in all.
    const std::vector<ModeState> before(states.begin(), states.end() - 1);
    const auto left = [&target](std::size_t i) { return target.chords.size() - i; };
    Plan plan;
    const std::optional<Way> way = ShortestWay(modes, before, left);
    const std::size_t from = way ? way->reached : 0;
    if (way) plan.way = way->chords;
    plan.chords.assign(target.chords.begin() + std::ptrdiff_t(from), target.chords.end());
    if (!plan.way.empty()) plan.wayLeadsTo = charts::ModeName(before[from]).value_or("");
    return plan;
}

// "to 123 mode, keys A B C D E F, PC keys F D S J K L, then key A, PC key F".
std::string Trainer::PlanText() const {
    if (plan_.way.empty()) return ChordsText(modes_, plan_.chords);
    EngineProbe probe;
    probe.Restore(modes_);
    for (int code : plan_.way) probe.Press(code);
    return (plan_.wayLeadsTo.empty() ? "" : "to " + plan_.wayLeadsTo + ", ") + ChordsText(modes_, plan_.way) +
           ", then " + ChordsText(probe.Modes(), plan_.chords);
}

std::string Trainer::Prompt() const {
    return CurrentTarget().words + ", " + (plan_.way.empty() ? "" : "first ") + PlanText();
}

std::vector<int> Trainer::PromptedChords() const {
    std::vector<int> chords = plan_.way;
    chords.insert(chords.end(), plan_.chords.begin(), plan_.chords.end());
    return chords;
}

void Trainer::ShowTarget(std::size_t target) {
    target_ = target;
    plan_ = PlanFrom(modes_);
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

// A target that types is reached by typing it (in Braille mode for a
// Braille lesson, outside it for the others); a mode target by the mode
// its chords lead to.
bool Trainer::Reached(const ChordEngine::Modes& before, const ChordDone& done) const {
    const Target& target = CurrentTarget();
    if (!target.typed.empty())
        return TypedOnceOrRepeated(done.typed, target.typed) &&
               (before.brailleMode == 1) == CurrentLesson().braille;
    return TypesNothing(done.typed) && charts::ModeStateOf(done.after) == StatesOf(CurrentLesson(), target).back();
}

Verdict Trainer::Chord(const ChordDone& done) {
    const ChordEngine::Modes before = modes_;
    const Plan planBefore = plan_;
    const bool right = Reached(before, done);
    modes_ = done.after;
    if (right) {
        Count(true);
        const Lesson& lesson = CurrentLesson();
        const std::string said = "Right: " + CurrentTarget().words + ". ";
        if (target_ + 1 < lesson.targets.size()) {
            ShowTarget(target_ + 1);
            return {Verdict::Kind::Right, said + "Next: " + Prompt()};
        }
        const Score& score = lessonScores_[lesson_];
        ShowTarget(0);
        return {Verdict::Kind::Right, said + "Lesson done: " + Percent(score.Accuracy()) + " right, " +
                                          SpeedText(score) + ". Again: " + Prompt()};
    }
    plan_ = PlanFrom(modes_);
    // A chord on the way that types nothing, or the one the way asked for:
    // a step, not judged.
    const bool asked = !planBefore.way.empty() && planBefore.way.front() == done.code;
    if ((TypesNothing(done.typed) || asked) && plan_.Length() < planBefore.Length())
        return {Verdict::Kind::Step, "Then " + PlanText()};
    Count(false);
    return {Verdict::Kind::Wrong, "Wrong: " + ChordKeysShort(done.code, before.brailleMode == 1) + " gave " +
                                      charts::WhatChordDoesIn(before, done.code) + ". " + Prompt()};
}

std::string Trainer::Explain(const ChordDone& done) {
    const ChordEngine::Modes before = modes_;
    ModesAre(done.after);
    return ChordKeysShort(done.code, before.brailleMode == 1) + ": " + charts::WhatChordDoesIn(before, done.code);
}

}  // namespace drev::learn
