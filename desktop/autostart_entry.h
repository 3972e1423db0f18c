// Start at login: an XDG autostart entry, $XDG_CONFIG_HOME/autostart/
// io.github.drevkeyboard.DrevKeyboard.desktop, that starts this program
// without options, so that it runs with the saved settings. GNOME, KDE and
// the desktops that follow the XDG autostart rules (and wlroots compositors
// through a helper such as dex) start what that folder lists.
#pragma once

#include <string>

namespace drev {

std::string AutostartEntryPath();

// The entry's text, starting `program` (an absolute path).
std::string AutostartEntryText(const std::string& program);

bool StartsAtLogin();  // whether the entry is there

// Writes the entry for `program`, or removes it; false with error set to
// one line when that fails.
bool SetStartAtLogin(bool on, const std::string& program, std::string& error);

}  // namespace drev
