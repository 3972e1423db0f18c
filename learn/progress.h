// The learner's progress: accuracy and chords per minute, per lesson and per
// target, session after session. Kept as a small text file under the XDG
// data directory; only these counts are stored, never what was typed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace drev::learn {

struct Score {
    int chords = 0;       // chords judged
    int right = 0;
    double seconds = 0;   // from each target shown to its chord
    double Accuracy() const { return chords == 0 ? 0 : 100.0 * right / chords; }  // per cent
    double ChordsPerMinute() const { return seconds <= 0 ? 0 : chords * 60.0 / seconds; }
    // A speed is told only over enough chords: one quick chord is no pace.
    static constexpr int ChordsForSpeed = 10;
    bool SpeedKnown() const { return chords >= ChordsForSpeed && seconds > 0; }
    void Add(const Score& other);
};

struct TargetScore {
    std::string lesson;
    std::string target;  // the target's words, such as "h" or "Enter"
    Score score;
};

// One lesson practised in one session.
struct SessionRecord {
    int session = 0;  // 1, 2, ... in the order of the sessions
    std::string lesson;
    Score score;
};

struct Progress {
    std::vector<SessionRecord> sessions;
    std::vector<TargetScore> targets;  // summed over all sessions
    std::vector<std::string> problems; // lines of the file that were not understood
    int LastSession() const;
};

// $XDG_DATA_HOME/drev-keyboard/progress.tsv, or ~/.local/share/... .
std::filesystem::path ProgressFile();

// Reads the file; a missing file is no progress yet. Lines it does not
// understand are named in problems and stay in the file.
Progress ReadProgress(const std::filesystem::path& file);

// Adds one session's scores to the file (creating it and its folder):
// returns an error message, or nothing.
std::optional<std::string> AppendSession(const std::filesystem::path& file, int session,
                                         const std::vector<SessionRecord>& lessons,
                                         const std::vector<TargetScore>& targets);

// "24 chords per minute", or "speed after 10 chords" while too few are judged.
std::string SpeedText(const Score& score);

// The figures as text, one short line each: per session and lesson, then
// per target.
std::vector<std::string> ProgressLines(const Progress& progress);

}  // namespace drev::learn
