// The trainer's flow, without a window: one lesson at a time, a target at a
// time. Each chord is judged by what the program's engine really did with
// it, in the modes it was really in: what it typed, and the modes it left.
// The trainer follows those modes, and when they are not the ones a target
// needs, its prompt names the mode chords that lead there first. It says
// right or wrong, and after a wrong chord what it did and the right keys.
// It also says what a chord did without judging it, and keeps the score of
// the lesson and of each target.
#pragma once

#include "engine/chord_engine.h"
#include "learn/lessons.h"
#include "learn/progress.h"

#include <functional>
#include <string>
#include <vector>

namespace drev::learn {

struct Verdict {
    enum class Kind { Step, Right, Wrong };
    Kind kind = Kind::Step;
    std::string message;  // what the trainer says: "Right: h. Next: e, key E, PC key K"
};

// What the program's engine did with one chord.
struct ChordDone {
    int code = 0;                    // 1..63
    std::vector<std::string> typed;  // the key-strings it typed for it (Windows-1252)
    ChordEngine::Modes after;        // its modes after the chord
};

class Trainer {
public:
    // clock: seconds from any fixed start, for chords per minute.
    explicit Trainer(std::function<double()> clock);

    void StartLesson(std::size_t lesson);
    std::size_t LessonIndex() const { return lesson_; }
    const Lesson& CurrentLesson() const;
    const Target& CurrentTarget() const;
    // What to press next: the target, and the mode chords first when the
    // engine is not in the target's mode.
    std::string Prompt() const;
    // The chords the prompt names, in order.
    std::vector<int> PromptedChords() const;

    // The modes the program's engine is in now (when the trainer starts to
    // take its chords): the next chord is judged from them.
    void ModesAre(const ChordEngine::Modes& modes);
    const ChordEngine::Modes& Modes() const { return modes_; }

    // A chord the engine acted on: judged against the target.
    Verdict Chord(const ChordDone& done);
    // What the chord did, in the modes it was pressed in, without judging it.
    std::string Explain(const ChordDone& done);

    // The scores since the trainer started: the lesson's and per target.
    const std::vector<Score>& LessonScores() const { return lessonScores_; }  // by lesson index
    const std::vector<TargetScore>& TargetScores() const { return targetScores_; }

private:
    // The chords from the engine's modes to the target: a way to its mode
    // (empty when it is in it), then the target's own chords left.
    struct Plan {
        std::vector<int> way;
        std::string wayLeadsTo;  // the name of the mode the way reaches, if any
        std::vector<int> chords;
        std::size_t Length() const { return way.size() + chords.size(); }
    };
    Plan PlanFrom(const ChordEngine::Modes& modes) const;
    std::string PlanText() const;
    void ShowTarget(std::size_t target);
    void Count(bool right);
    bool Reached(const ChordEngine::Modes& before, const ChordDone& done) const;

    std::function<double()> clock_;
    std::size_t lesson_ = 0;
    std::size_t target_ = 0;
    ChordEngine::Modes modes_;
    Plan plan_;
    double shownAt_ = 0;
    std::vector<Score> lessonScores_;
    std::vector<TargetScore> targetScores_;
};

}  // namespace drev::learn
