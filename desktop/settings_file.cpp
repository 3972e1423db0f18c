#include "settings_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cstdlib>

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

bool WriteSetting(const std::string& path, const std::string& key, const std::string& value, std::string& error) {
    const QString file = QString::fromStdString(path);
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        error = "cannot make the folder of " + path;
        return false;
    }
    QSettings ini(file, QSettings::IniFormat);
    if (value.empty())
        ini.remove(QString::fromStdString(key));
    else
        ini.setValue(QString::fromStdString(key), QString::fromStdString(value));
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        error = "cannot write the settings file " + path;
        return false;
    }
    return true;
}

}  // namespace drev
