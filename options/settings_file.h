// The settings file, $XDG_CONFIG_HOME/drev-keyboard/drev-keyboard.conf
// (~/.config/... when XDG_CONFIG_HOME is not set): plain text, one KEY=VALUE
// line for each long option kept as a setting (options/command_line.h), such as
// port=keyboard; # and ; start comments. Read at start; written only when
// the user changes a setting, and then only that setting's line, every
// other line kept byte for byte.
#pragma once

#include "options/command_line.h"

#include <string>
#include <vector>

namespace drev {

// The folder of the user's settings: $XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config; empty when HOME is not an absolute path
// either (nothing is then read or written, rather than /.config).
std::string ConfigHome();
std::string SettingsFilePath();  // ConfigHome()/drev-keyboard/drev-keyboard.conf, or empty
std::string NoHomeProblem();     // why there is no settings file, when there is none

// Empty when `folder` is there or could be made; otherwise one line on
// what is in the way.
std::string FolderProblem(const std::string& folder);

// The file's values in its order. A file that is not there holds none; one
// that cannot be read (or an empty path) adds one line to `warnings` and
// holds none; each line that is not KEY=VALUE adds one line.
SettingsValues ReadSettingsFile(const std::string& path, std::vector<std::string>& warnings);

// The value the file holds for key, or empty.
std::string SettingValue(const std::string& path, const std::string& key);

// Sets one key, or removes it when value is empty, leaving every other line
// of the file as it is (comments too). False, with error set to one line, when the file cannot be written.
bool WriteSetting(const std::string& path, const std::string& key, const std::string& value, std::string& error);

// The settings file's values with the arguments over them; the lines about
// the file's faults come in the outcome's warnings.
CommandLineOutcome ParseCommandLineAndSettings(int argc, char** argv);

}  // namespace drev
