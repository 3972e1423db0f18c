#include "options/settings_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

namespace drev {

namespace {

// More than any hand-written settings file: a bigger one is not read.
constexpr std::uintmax_t MaxSettingsFileBytes = 1 << 20;

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// A value as written: in double quotes with \ and " escaped (as WriteSetting
// writes a value that is not plain), or plain.
std::string Unquoted(std::string_view value) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(value);
    std::string text;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\' && i + 2 < value.size()) ++i;
        text += value[i];
    }
    return text;
}

// The file's lines as they are, each without its \n (a \r stays).
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool IsComment(std::string_view line) { return line.starts_with('#') || line.starts_with(';'); }

// The file's text, when it is a regular file of a sane size; otherwise
// nothing, with whyNot set when there is more to say than that it cannot
// be read.
std::optional<std::string> SettingsText(const std::string& path, std::string& whyNot) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::is_regular_file(status)) return std::nullopt;
    if (std::filesystem::file_size(path, error) > MaxSettingsFileBytes) {
        whyNot = "is larger than 1 MiB, more than any settings file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text.substr(0, MaxSettingsFileBytes);
}

// The KEY=VALUE lines in the file's order. Keys before the first section
// or in [General] are the program's; a key of another section keeps its
// section's name ("other/key"), so that it is named as no setting of the
// program. Blank lines and comments (# or ;) say nothing.
void ParseSettings(const std::string& text, SettingsValues& settings, std::vector<std::string>& warnings) {
    std::string section;
    std::size_t number = 0;
    for (const std::string_view written : Lines(text)) {
        ++number;
        const std::string_view line = Trimmed(written);
        if (line.empty() || IsComment(line)) continue;
        if (line.front() == '[' && line.back() == ']') {
            section = std::string(Trimmed(line.substr(1, line.size() - 2)));
            if (section == "General") section.clear();
            continue;
        }
        const std::size_t equals = line.find('=');
        const std::string key(Trimmed(line.substr(0, equals == std::string_view::npos ? 0 : equals)));
        if (key.empty()) {
            warnings.push_back("drev-keyboard: " + settings.path + ": line " + std::to_string(number) +
                               " is not KEY=VALUE; it is ignored");
            continue;
        }
        settings.values.emplace_back(section.empty() ? key : section + "/" + key,
                                     Unquoted(Trimmed(line.substr(equals + 1))));
    }
}

}  // namespace

std::string ConfigHome() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/') return configHome;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    return std::string(home) + "/.config";
}

std::string SettingsFilePath() {
    const std::string home = ConfigHome();
    return home.empty() ? std::string() : home + "/drev-keyboard/drev-keyboard.conf";
}

std::string NoHomeProblem() {
    return "neither HOME nor XDG_CONFIG_HOME names an absolute folder";
}

SettingsValues ReadSettingsFile(const std::string& path, std::vector<std::string>& warnings) {
    SettingsValues settings{path, {}};
    if (path.empty()) {
        warnings.push_back("drev-keyboard: " + NoHomeProblem() +
                           ": no settings are read or kept; the defaults are used");
        return settings;
    }
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return settings;
    std::string whyNot;
    const std::optional<std::string> text = SettingsText(path, whyNot);
    if (!text) {
        warnings.push_back("drev-keyboard: cannot read the settings file " + path +
                           (whyNot.empty() ? "" : ": it " + whyNot) + "; the defaults are used");
        return settings;
    }
    ParseSettings(*text, settings, warnings);
    return settings;
}

std::string SettingValue(const std::string& path, const std::string& key) {
    std::vector<std::string> ignored;
    const SettingsValues settings = ReadSettingsFile(path, ignored);
    std::string value;  // the last line for the key counts
    for (const auto& [name, written] : settings.values)
        if (name == key) value = written;
    return value;
}

namespace {

// A value as the INI reader reads it back: plain when it holds only plain
// characters, otherwise in double quotes with \ and " escaped, so that a
// comma, a semicolon or a blank is part of it.
std::string IniValue(const std::string& value) {
    const bool plain = !value.empty() && value.front() != '@' &&
                       std::all_of(value.begin(), value.end(), [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) ||
                                  std::string_view("_./:+-").find(c) != std::string_view::npos;
                       });
    if (plain) return value;
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Whether a line sets key, and whether it starts a section.
bool SetsKey(std::string_view line, std::string_view key) {
    const std::size_t equals = line.find('=');
    return equals != std::string_view::npos && equals > 0 && Trimmed(line.substr(0, equals)) == key;
}
bool IsSectionHeader(std::string_view line) { return Trimmed(line).starts_with('['); }

}  // namespace

std::string FolderProblem(const std::string& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return {};
    std::filesystem::path made;
    for (const auto& part : std::filesystem::path(folder)) {
        made /= part;
        if (std::filesystem::exists(made, error) && !std::filesystem::is_directory(made, error))
            return made.string() + " is a file, not a folder; rename or remove it";
    }
    if (!QDir().mkpath(QString::fromStdString(folder))) return "cannot make the folder " + folder;
    return {};
}

bool WriteSetting(const std::string& path, const std::string& key, const std::string& value, std::string& error) {
    if (path.empty()) {
        error = "not saved: " + NoHomeProblem();
        return false;
    }
    if (const std::string problem = FolderProblem(std::filesystem::path(path).parent_path().string());
        !problem.empty()) {
        error = "cannot write the settings file " + path + ": " + problem;
        return false;
    }
    // The file is edited line by line, byte for byte, so that everything
    // else in it (comments, order, line ends, the user's own spelling and
    // encoding of the other values) stays as the user wrote it.
    std::vector<std::string> lines;
    std::error_code status;
    if (std::filesystem::exists(path, status)) {
        std::string whyNot;
        const std::optional<std::string> text = SettingsText(path, whyNot);
        if (!text) {
            error = "cannot read the settings file " + path + (whyNot.empty() ? "" : ": it " + whyNot);
            return false;
        }
        for (const std::string_view line : Lines(*text)) lines.emplace_back(line);
    }
    // The new line ends as the file's lines do (\r\n or \n).
    const bool crlf = !lines.empty() && lines.front().ends_with('\r');
    const std::string setting = key + "=" + IniValue(value) + (crlf ? "\r" : "");
    // The keys before the first section, or in [General], are the program's.
    bool general = true;
    std::size_t insertAt = 0;
    bool written = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (IsSectionHeader(lines[i])) {
            general = Trimmed(lines[i]) == "[General]";
            if (general) insertAt = i + 1;
            continue;
        }
        if (!general) continue;
        if (SetsKey(lines[i], key)) {
            if (value.empty() || written) {
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i--));
                continue;
            }
            lines[i] = setting;
            written = true;
        }
        if (!Trimmed(lines[i]).empty()) insertAt = i + 1;
    }
    if (!written && !value.empty()) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), setting);
    QByteArray text;
    for (const std::string& line : lines) text += QByteArray::fromStdString(line) + '\n';
    QSaveFile out(QString::fromStdString(path));
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        error = "cannot write the settings file " + path + ": " + out.errorString().toStdString();
        return false;
    }
    return true;
}

CommandLineOutcome ParseCommandLineAndSettings(int argc, char** argv)
{
    std::vector<std::string> fileWarnings;
    const SettingsValues settings = ReadSettingsFile(SettingsFilePath(), fileWarnings);
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    CommandLineOutcome outcome = ParseCommandLine(arguments, settings);
    outcome.warnings.insert(outcome.warnings.begin(), fileWarnings.begin(), fileWarnings.end());
    return outcome;
}

}  // namespace drev
