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

// What the trainer holds of a file however long it is: years of practice,
// and so little that each verdict redraws it at once.
inline constexpr std::size_t ShownSessions = 1000;
inline constexpr std::size_t ShownTargets = 1000;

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
    std::vector<SessionRecord> sessions;  // the latest ShownSessions records of the file
    std::size_t earlierSessions = 0;      // records before those, kept in the file but not shown
    std::vector<TargetScore> targets;     // summed over all sessions, at most ShownTargets
    std::vector<std::string> problems;    // lines of the file that were not understood, or why it was not read
    int lastSession = 0;                  // over every record of the file, shown or not
    int LastSession() const;
    int NextSession() const;  // the number the next session is kept under
};

// $XDG_DATA_HOME/drev-keyboard/progress.tsv, or ~/.local/share/... ; empty
// when neither names an absolute folder.
std::filesystem::path ProgressFile();

// Reads the file at once, whatever it holds: a missing file is no progress
// yet; lines it does not understand (numbers past any real practice too)
// are named in problems, in one line, and stay in the file; a FIFO or a
// device is not read.
Progress ReadProgress(const std::filesystem::path& file);

// Adds one session's scores to the file (creating it and its folder), on a
// line of their own even when the file's last line has no line end:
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
