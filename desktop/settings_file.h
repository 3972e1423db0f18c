// The settings file, $XDG_CONFIG_HOME/drev-keyboard/drev-keyboard.conf
// (~/.config/... when XDG_CONFIG_HOME is not set): an INI file through
// QSettings, one KEY=VALUE for each long option kept as a setting
// (command_line.h), such as port=keyboard. Read at start; written only when
// the user changes a setting, and then only that setting's key.
#pragma once

#include "command_line.h"

#include <string>
#include <vector>

namespace drev {

// The folder of the user's settings: $XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config.
std::string ConfigHome();
std::string SettingsFilePath();  // ConfigHome()/drev-keyboard/drev-keyboard.conf

// The file's values, by key. A file that is not there holds none; one
// that cannot be read adds one line to `warnings` and holds none.
SettingsValues ReadSettingsFile(const std::string& path, std::vector<std::string>& warnings);

// The value the file holds for key, or empty.
std::string SettingValue(const std::string& path, const std::string& key);

// Sets one key, or removes it when value is empty, leaving every other line
// of the file as it is (comments too). False, with error set to one line, when the file cannot be written.
bool WriteSetting(const std::string& path, const std::string& key, const std::string& value, std::string& error);

}  // namespace drev
