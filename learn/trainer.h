// The trainer's flow, without a window: one lesson at a time, a target at a
// time. Each chord is pressed on an engine of the trainer's own, started in
// the lesson's mode, and judged by what that engine typed; the trainer says
// right or wrong, and after a wrong chord what it typed and the right keys.
// It also says what a chord would do without judging it, and keeps the
// score of the lesson and of each target.
#pragma once

#include "lessons.h"
#include "progress.h"

#include <functional>
#include <string>
#include <vector>

namespace drev::learn {

struct Verdict {
    enum class Kind { Step, Right, Wrong };
    Kind kind = Kind::Step;
    std::string message;  // what the trainer says: "Right: h. Next: e: E; keys K"
};

class Trainer {
public:
    // clock: seconds from any fixed start, for chords per minute.
    explicit Trainer(std::function<double()> clock);

    void StartLesson(std::size_t lesson);
    std::size_t LessonIndex() const { return lesson_; }
    const Lesson& CurrentLesson() const;
    const Target& CurrentTarget() const;
    std::string Prompt() const;  // what to press next, as TargetPrompt

    // A chord taken from the keys (code 1..63): judged against the target.
    Verdict Chord(int code);
    // What the chord would do now, without judging or typing it.
    std::string WhatWouldItDo(int code) const;

    // The scores since the trainer started: the lesson's and per target.
    const std::vector<Score>& LessonScores() const { return lessonScores_; }  // by lesson index
    const std::vector<TargetScore>& TargetScores() const { return targetScores_; }

private:
    void ShowTarget(std::size_t target);
    void Count(bool right);

    std::function<double()> clock_;
    std::size_t lesson_ = 0;
    std::size_t target_ = 0;
    std::vector<int> pressed_;  // the target's chords pressed so far
    double shownAt_ = 0;
    std::vector<Score> lessonScores_;
    std::vector<TargetScore> targetScores_;
};

}  // namespace drev::learn
