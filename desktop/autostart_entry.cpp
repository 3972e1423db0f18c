/*
 * Turns start at login on and off by writing or removing one desktop entry in the user's autostart
 * folder. The entry's presence on disk is the whole state, so the path is worked out anew and
 * looked up at every question. SetStartAtLogin gets its text from AutostartEntryText, which has
 * ExecArgument fit the program's path to the Exec key.
 */
#include "desktop/autostart_entry.h"

#include "options/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace drev {

namespace {

// The Exec key's program, quoted by the desktop entry rules when it holds
// more than plain path characters: inside the quotes \ " ` $ take a
// backslash, which the string rules double again; % is always doubled.
std::string ExecArgument(const std::string& program) {
    // One character outside this set, such as the blank in "/opt/my app/drev", puts the whole path
    // in quotes. The cast is needed because isalnum is undefined for negative char values.
    const bool plain = std::all_of(program.begin(), program.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("/._+-").find(c) != std::string_view::npos;
    });
    if (plain) return program;
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$') quoted += "\\\\";
        // Three backslashes here and the character itself make four in the file: the string rules
        // halve them to two, the quoting rules to one.
        if (c == '\\') quoted += "\\\\\\";
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

std::string AutostartEntryPath() {
    const std::string home = ConfigHome();
    // An empty ConfigHome gives an empty path, not "/autostart/..." at the root; callers test for
    // it.
    return home.empty() ? std::string() : home + "/autostart/io.github.drevkeyboard.DrevKeyboard.desktop";
}

std::string AutostartEntryText(const std::string& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=DREV Keyboard\n"
           "Comment=Starts DREV Keyboard at login with its saved settings\n"
           "Exec=" + ExecArgument(program) + "\n"
           "Icon=io.github.drevkeyboard.DrevKeyboard\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool StartsAtLogin() {
    const std::string path = AutostartEntryPath();
    return !path.empty() && QFileInfo::exists(QString::fromStdString(path));
}

bool SetStartAtLogin(bool on, const std::string& program, std::string& error) {
    if (AutostartEntryPath().empty()) {
        error = "start at login cannot be kept: " + NoHomeProblem();
        return false;
    }
    const QString path = QString::fromStdString(AutostartEntryPath());
    if (!on) {
        // An entry that is already gone counts as removed.
        if (QFile::exists(path) && !QFile::remove(path)) {
            error = "cannot remove " + path.toStdString();
            return false;
        }
        return true;
    }
    if (const std::string problem = FolderProblem(QFileInfo(path).absolutePath().toStdString());
        !problem.empty()) {
        error = "cannot write " + path.toStdString() + ": " + problem;
        return false;
    }
    QSaveFile file(path);
    const std::string text = AutostartEntryText(program);
    // QSaveFile replaces the entry only at commit, so a failed open or a short write leaves the
    // old one whole.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit()) {
        error = "cannot write " + path.toStdString() + ": " + file.errorString().toStdString();
        return false;
    }
    return true;
}

}  // namespace drev
