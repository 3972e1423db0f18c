/*
 * Keeps practice scores in a text file that is only appended to: AppendSession adds lines at the
 * end, and nothing here rewrites earlier ones. ReadProgress parses the lines into a Progress,
 * adding up those that name the same lesson and target, and ProgressLines turns that into text.
 * The two sides must agree on the format: what ScoreFields and Field write is what Fields, ScoreOf
 * and SessionNumber take apart. Trouble with the file is told in problems or in the returned
 * message.
 */
#include "learn/progress.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace drev::learn {
namespace {

// More than anyone practises: a record past these is not one this program
// wrote, and is left in the file unread. The limits keep every sum and
// every next session number inside an int.
constexpr int MaxSessionNumber = 1'000'000'000;
constexpr int MaxChordsPerRecord = 1'000'000;
constexpr double MaxSecondsPerRecord = 1e9;
// Years of daily practice; a bigger file is read only so far.
constexpr std::streamsize MaxProgressBytes = 16 << 20;

// One record a line, fields split by tabs:
//   session <n> <lesson> <chords> <right> <seconds>
//   target <lesson> <target> <chords> <right> <seconds>
constexpr char Tab = '\t';

// Empty fields in the middle are kept, but an empty last one is dropped, as getline finds nothing
// after the final tab. Such a record comes out one field short and fails the reader's count of
// six.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, Tab)) fields.push_back(field);
    return fields;
}

// Nothing unless all three fields are whole numbers of their kind and in range. Text that is no
// number, or too big for its type, makes stoi or stod throw, which ends in the same empty result.
std::optional<Score> ScoreOf(const std::string& chords, const std::string& right, const std::string& seconds) {
    try {
        std::size_t a = 0, b = 0, c = 0;
        Score score{std::stoi(chords, &a), std::stoi(right, &b), std::stod(seconds, &c)};
        // The positions catch trailing text: "12x" parses as 12 but stops at 2 of 3 characters.
        // The seconds are tested with negated comparisons because a NaN fails each comparison and
        // so is refused as well.
        if (a != chords.size() || b != right.size() || c != seconds.size() || score.chords < 0 || score.right < 0 ||
            score.right > score.chords || score.chords > MaxChordsPerRecord || !(score.seconds >= 0) ||
            !(score.seconds <= MaxSecondsPerRecord))
            return std::nullopt;
        return score;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Writes the last three fields of both record kinds, in the order ScoreOf takes them; 20 chords,
// 18 right in 41.52 seconds become 20, 18 and 41.5.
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

// The clamp comes before the rounding, since llround has no defined result for a value past long
// long, which a speed over a tiny time could be. 66.7 gives "67".
std::string Rounded(double value) {
    return std::to_string(static_cast<long long>(std::llround(std::clamp(value, 0.0, 1e15))));
}

// Needs a >= 0, or INT_MAX - a would itself overflow. The test is made before adding, because
// signed overflow is undefined.
int SaturatedSum(int a, int b) { return b > INT_MAX - a ? INT_MAX : a + b; }

// Session numbers start at 1, so 0 and negative numbers are refused along with trailing text.
std::optional<int> SessionNumber(const std::string& text) {
    try {
        std::size_t used = 0;
        const int session = std::stoi(text, &used);
        if (used == text.size() && session > 0 && session <= MaxSessionNumber) return session;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Whether the file's last byte is a line end (or the file is empty), so
// that what is appended starts a line of its own.
bool EndsWithLineEnd(const std::filesystem::path& file) {
    // Opened at its end, the stream's position is the file's size. A file that cannot be opened,
    // such as one not made yet, counts as ended, so no blank line is put at its start.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() <= 0) return true;
    in.seekg(-1, std::ios::end);
    return in.get() == '\n';
}

}  // namespace

// A record holds at most a million chords, but sums over many records could pass an int, hence the
// saturation. Chords must be summed first: right is then capped by the new total, which keeps
// Accuracy at 100 or below.
void Score::Add(const Score& other) {
    chords = SaturatedSum(chords, other.chords);
    right = std::min(SaturatedSum(right, other.right), chords);
    seconds += other.seconds;
}

// Takes the larger of the stored number and the records held, so it holds both when old records
// were trimmed and when one was added to sessions alone.
int Progress::LastSession() const {
    int last = lastSession;
    for (const SessionRecord& record : sessions) last = std::max(last, record.session);
    return last;
}

// With no sessions yet this is 1. The cap keeps the number within what SessionNumber accepts, so a
// session written under it can be read back.
int Progress::NextSession() const { return std::min(LastSession() + 1, MaxSessionNumber); }

std::filesystem::path ProgressFile() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    // The first character decides: an unset, empty or relative XDG_DATA_HOME falls back to HOME.
    // With HOME=/home/user the file is /home/user/.local/share/drev-keyboard/progress.tsv.
    if (dataHome != nullptr && dataHome[0] == '/') {
        base = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return {};  // not the current folder instead
        base = std::filesystem::path(home) / ".local" / "share";
    }
    return base / "drev-keyboard" / "progress.tsv";
}

Progress ReadProgress(const std::filesystem::path& file) {
    Progress progress;
    if (file.empty()) return progress;  // no home: nothing kept, said when a session would be
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (!std::filesystem::exists(status)) return progress;
    // A FIFO or a device would never end, or never answer.
    if (!std::filesystem::is_regular_file(status)) {
        progress.problems.push_back(file.string() + " is not a regular file; the progress is neither read nor kept");
        return progress;
    }
    std::ifstream in(file, std::ios::binary);
    // file_size gives the largest uintmax_t on an error, so the minimum also bounds the buffer
    // then. The resize below cuts it to the bytes really read.
    std::string text(static_cast<std::size_t>(std::min<std::uintmax_t>(std::filesystem::file_size(file, error),
                                                                       MaxProgressBytes)),
                     '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    if (static_cast<std::streamsize>(text.size()) == MaxProgressBytes)
        progress.problems.push_back(file.string() + " is larger than 16 MiB; only its first 16 MiB are read");
    // Maps lesson and target to an index in progress.targets; an index stays valid when the vector
    // grows, where a pointer would not. The same target in two lessons keeps two entries here.
    std::map<std::pair<std::string, std::string>, std::size_t> targetAt;
    std::istringstream lines(text);
    std::string line;
    std::vector<int> unread;
    std::size_t unshownTargets = 0;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::vector<std::string> f = Fields(line);
        if (f.size() == 6 && f[0] == "session") {
            const std::optional<Score> score = ScoreOf(f[3], f[4], f[5]);
            const std::optional<int> session = SessionNumber(f[1]);
            if (score && session) {
                progress.sessions.push_back({*session, f[2], *score});
                // Taken while reading, because the trimming below may drop the record with the
                // highest number.
                progress.lastSession = std::max(progress.lastSession, *session);
                continue;
            }
        } else if (f.size() == 6 && f[0] == "target") {
            if (const std::optional<Score> score = ScoreOf(f[3], f[4], f[5])) {
                const auto at = targetAt.find({f[1], f[2]});
                if (at != targetAt.end()) {
                    progress.targets[at->second].score.Add(*score);
                    continue;
                }
                // The limit stops new pairs only; a pair already held goes on adding up above. The
                // count below is of records, so one pair past the limit with three lines counts
                // three.
                if (progress.targets.size() < ShownTargets) {
                    targetAt.emplace(std::make_pair(f[1], f[2]), progress.targets.size());
                    progress.targets.push_back({f[1], f[2], *score});
                } else {
                    ++unshownTargets;
                }
                continue;
            }
        }
        // Reached by each line that did not continue above: a wrong field count, an unknown first
        // field, a refused number, or a blank line.
        unread.push_back(number);
    }
    // Records are in file order, so the oldest go first: of 1200, the first 200 are erased and
    // counted. The limit is on records, and a session of three lessons uses up three.
    if (progress.sessions.size() > ShownSessions) {
        progress.earlierSessions = progress.sessions.size() - ShownSessions;
        progress.sessions.erase(progress.sessions.begin(),
                                progress.sessions.begin() + static_cast<std::ptrdiff_t>(progress.earlierSessions));
    }
    // The first few lines not understood by number, the rest counted: a
    // file of garbage gives a few lines, not one per line.
    constexpr std::size_t Named = 5;
    for (std::size_t i = 0; i < std::min(unread.size(), Named); ++i)
        progress.problems.push_back(file.string() + ": line " + std::to_string(unread[i]) +
                                    " is not a progress record; it is left as it is");
    if (unshownTargets > 0)
        progress.problems.push_back(file.string() + ": " + std::to_string(unshownTargets) +
                                    " records of characters past the first 1000 are kept in the file, not shown");
    if (unread.size() > Named)
        progress.problems.push_back(file.string() + ": " + std::to_string(unread.size() - Named) +
                                    " more lines are not progress records; they are left as they are");
    return progress;
}

// Pass only the scores of this session, and once: ReadProgress adds up target lines, so passing
// totals already read from the file would count them twice. Scores with no chords are skipped.
std::optional<std::string> AppendSession(const std::filesystem::path& file, int session,
                                         const std::vector<SessionRecord>& lessons,
                                         const std::vector<TargetScore>& targets) {
    const std::string notKept = "; this session's scores are not kept";
    if (file.empty()) return "neither HOME nor XDG_DATA_HOME names an absolute folder" + notKept;
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return file.string() + " is not a regular file" + notKept;
    // A failure here is not checked by itself; without the folder the open below fails and gives
    // the message.
    std::filesystem::create_directories(file.parent_path(), error);
    const bool newLineFirst = !EndsWithLineEnd(file);  // a last line left without its end stays whole
    std::ofstream out(file, std::ios::app | std::ios::binary);
    if (!out) return "cannot write the progress file " + file.string() + notKept;
    if (newLineFirst) out << '\n';
    for (const SessionRecord& record : lessons)
        if (record.score.chords > 0)
            out << "session" << Tab << session << Tab << Field(record.lesson) << Tab << ScoreFields(record.score) << '\n';
    for (const TargetScore& target : targets)
        if (target.score.chords > 0)
            out << "target" << Tab << Field(target.lesson) << Tab << Field(target.target) << Tab
                << ScoreFields(target.score) << '\n';
    // Writes may sit in the buffer until now, so a full disk can show up only after the flush. A
    // stream stays failed once a write fails, so the one check covers the lines above.
    out.flush();
    if (!out) return "cannot write the progress file " + file.string() + notKept;
    return std::nullopt;
}

// 12 chords in 30 seconds give "24 chords per minute"; with 9 chords no speed is told.
std::string SpeedText(const Score& score) {
    return score.SpeedKnown() ? Rounded(score.ChordsPerMinute()) + " chords per minute"
                              : "speed after " + std::to_string(Score::ChordsForSpeed) + " chords";
}

std::vector<std::string> ProgressLines(const Progress& progress) {
    std::vector<std::string> lines;
    if (progress.earlierSessions > 0)
        lines.push_back(std::to_string(progress.earlierSessions) + " earlier records are kept in the file, not shown");
    for (const SessionRecord& record : progress.sessions)
        lines.push_back("Session " + std::to_string(record.session) + ", " + record.lesson + ": " +
                        Rounded(record.score.Accuracy()) + "% right, " + SpeedText(record.score));
    std::vector<TargetScore> byTarget;  // a character practised in several lessons is one line
    std::map<std::string, std::size_t> at;
    for (const TargetScore& target : progress.targets) {
        // The index offered is the place the new entry will take, so it must be read before the
        // push. Scores are added, not percentages averaged: 10 right of 10 and 24 of 30 give 85%
        // of 40, not 90%.
        const auto [same, added] = at.try_emplace(target.target, byTarget.size());
        if (added)
            byTarget.push_back(target);
        else
            byTarget[same->second].score.Add(target.score);
    }
    for (const TargetScore& target : byTarget)
        lines.push_back(target.target + ": " + Rounded(target.score.Accuracy()) + "% right of " +
                        std::to_string(target.score.chords) + ", " + SpeedText(target.score));
    return lines;
}

}  // namespace drev::learn
