#include "settings_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace drev {

namespace {

// QSettings reads "a,b" as a list of two; the file's own text is wanted.
std::string AsWritten(const QVariant& value) {
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QLatin1Char(',')).toStdString();
    return value.toString().toStdString();
}

}  // namespace

std::string ConfigHome() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/') return configHome;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config";
}

std::string SettingsFilePath() { return ConfigHome() + "/drev-keyboard/drev-keyboard.conf"; }

SettingsValues ReadSettingsFile(const std::string& path, std::vector<std::string>& warnings) {
    SettingsValues settings{path, {}};
    const QFileInfo file(QString::fromStdString(path));
    if (!file.exists()) return settings;
    if (!file.isFile() || !file.isReadable()) {
        warnings.push_back("drev-keyboard: cannot read the settings file " + path +
                           "; the defaults are used");
        return settings;
    }
    QSettings ini(file.filePath(), QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        warnings.push_back("drev-keyboard: the settings file " + path +
                           " is not an INI file of KEY=VALUE lines; the defaults are used");
        return settings;
    }
    for (const QString& key : ini.allKeys()) settings.values.emplace_back(key.toStdString(), AsWritten(ini.value(key)));
    return settings;
}

std::string SettingValue(const std::string& path, const std::string& key) {
    const QSettings ini(QString::fromStdString(path), QSettings::IniFormat);
    return AsWritten(ini.value(QString::fromStdString(key)));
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
bool SetsKey(const QString& line, const QString& key) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return equals > 0 && line.left(equals).trimmed() == key;
}
bool IsSectionHeader(const QString& line) { return line.trimmed().startsWith(QLatin1Char('[')); }

}  // namespace

bool WriteSetting(const std::string& path, const std::string& key, const std::string& value, std::string& error) {
    const QString file = QString::fromStdString(path);
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        error = "cannot make the folder of " + path;
        return false;
    }
    // The file is edited line by line rather than written anew by QSettings,
    // so that everything else in it (comments, order, the user's own
    // spelling of the other values) stays as the user wrote it.
    QStringList lines;
    QFile in(file);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
            error = "cannot read the settings file " + path;
            return false;
        }
        lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    }
    const QString name = QString::fromStdString(key);
    const QString setting = name + QLatin1Char('=') + QString::fromStdString(IniValue(value));
    // The keys before the first section, or in [General], are the program's.
    bool general = true;
    qsizetype insertAt = 0;
    bool written = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (IsSectionHeader(lines[i])) {
            general = lines[i].trimmed() == QLatin1String("[General]");
            if (general) insertAt = i + 1;
            continue;
        }
        if (!general) continue;
        if (SetsKey(lines[i], name)) {
            if (value.empty() || written) {
                lines.removeAt(i--);
                continue;
            }
            lines[i] = setting;
            written = true;
        }
        if (!lines[i].trimmed().isEmpty()) insertAt = i + 1;
    }
    if (!written && !value.empty()) lines.insert(insertAt, setting);
    QSaveFile out(file);
    const QByteArray text = lines.isEmpty() ? QByteArray() : (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        error = "cannot write the settings file " + path + ": " + out.errorString().toStdString();
        return false;
    }
    return true;
}

}  // namespace drev
