#include "progress.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace drev::learn {
namespace {

// One record a line, fields split by tabs:
//   session <n> <lesson> <chords> <right> <seconds>
//   target <lesson> <target> <chords> <right> <seconds>
constexpr char Tab = '\t';

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, Tab)) fields.push_back(field);
    return fields;
}

std::optional<Score> ScoreOf(const std::string& chords, const std::string& right, const std::string& seconds) {
    try {
        std::size_t a = 0, b = 0, c = 0;
        Score score{std::stoi(chords, &a), std::stoi(right, &b), std::stod(seconds, &c)};
        if (a != chords.size() || b != right.size() || c != seconds.size() || score.chords < 0 || score.right < 0 ||
            score.right > score.chords || !(score.seconds >= 0))
            return std::nullopt;
        return score;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string ScoreFields(const Score& score) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", score.seconds);
    return std::to_string(score.chords) + Tab + std::to_string(score.right) + Tab + seconds;
}

// A name as a field: tabs and line ends would split the record.
std::string Field(std::string text) {
    for (char& c : text)
        if (c == Tab || c == '\n' || c == '\r') c = ' ';
    return text;
}

std::string Rounded(double value) { return std::to_string(int(value + 0.5)); }

}  // namespace

void Score::Add(const Score& other) {
    chords += other.chords;
    right += other.right;
    seconds += other.seconds;
}

int Progress::LastSession() const {
    int last = 0;
    for (const SessionRecord& record : sessions) last = std::max(last, record.session);
    return last;
}

std::filesystem::path ProgressFile() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    if (dataHome != nullptr && dataHome[0] == '/') {
        base = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home != nullptr ? home : ".") / ".local" / "share";
    }
    return base / "drev-keyboard" / "progress.tsv";
}

Progress ReadProgress(const std::filesystem::path& file) {
    Progress progress;
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::vector<std::string> f = Fields(line);
        if (f.size() == 6 && f[0] == "session") {
            const std::optional<Score> score = ScoreOf(f[3], f[4], f[5]);
            int session = 0;
            try {
                session = std::stoi(f[1]);
            } catch (const std::exception&) {
            }
            if (score && session > 0) {
                progress.sessions.push_back({session, f[2], *score});
                continue;
            }
        } else if (f.size() == 6 && f[0] == "target") {
            if (const std::optional<Score> score = ScoreOf(f[3], f[4], f[5])) {
                bool found = false;
                for (TargetScore& target : progress.targets)
                    if (target.lesson == f[1] && target.target == f[2]) {
                        target.score.Add(*score);
                        found = true;
                    }
                if (!found) progress.targets.push_back({f[1], f[2], *score});
                continue;
            }
        }
        progress.problems.push_back(file.string() + ": line " + std::to_string(number) +
                                    " is not a progress record; it is left as it is");
    }
    return progress;
}

std::optional<std::string> AppendSession(const std::filesystem::path& file, int session,
                                         const std::vector<SessionRecord>& lessons,
                                         const std::vector<TargetScore>& targets) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::app);
    if (!out) return "cannot write the progress file " + file.string() + "; this session's scores are not kept";
    for (const SessionRecord& record : lessons)
        if (record.score.chords > 0)
            out << "session" << Tab << session << Tab << Field(record.lesson) << Tab << ScoreFields(record.score) << '\n';
    for (const TargetScore& target : targets)
        if (target.score.chords > 0)
            out << "target" << Tab << Field(target.lesson) << Tab << Field(target.target) << Tab
                << ScoreFields(target.score) << '\n';
    out.flush();
    if (!out) return "cannot write the progress file " + file.string() + "; this session's scores are not kept";
    return std::nullopt;
}

std::string SpeedText(const Score& score) {
    return score.SpeedKnown() ? Rounded(score.ChordsPerMinute()) + " chords per minute"
                              : "speed after " + std::to_string(Score::ChordsForSpeed) + " chords";
}

std::vector<std::string> ProgressLines(const Progress& progress) {
    std::vector<std::string> lines;
    for (const SessionRecord& record : progress.sessions)
        lines.push_back("Session " + std::to_string(record.session) + ", " + record.lesson + ": " +
                        Rounded(record.score.Accuracy()) + "% right, " + SpeedText(record.score));
    std::vector<TargetScore> byTarget;  // a character practised in several lessons is one line
    for (const TargetScore& target : progress.targets) {
        auto same = std::find_if(byTarget.begin(), byTarget.end(),
                                 [&](const TargetScore& t) { return t.target == target.target; });
        if (same == byTarget.end())
            byTarget.push_back(target);
        else
            same->score.Add(target.score);
    }
    for (const TargetScore& target : byTarget)
        lines.push_back(target.target + ": " + Rounded(target.score.Accuracy()) + "% right of " +
                        std::to_string(target.score.chords) + ", " + SpeedText(target.score));
    return lines;
}

}  // namespace drev::learn
