// What the program adds for everyday use on a desktop, in one place for
// main(): the tray control, the settings window and its keys.
#pragma once

#include "windows/program_windows.h"
#include "desktop/tray_control.h"

#include <memory>

namespace drev {

// drev-keyboard --settings: the settings window alone, without port or
// typer, so that it can be opened beside a running program. The status
// the program ends with.
int RunSettingsWindow(int& argc, char** argv);

// The settings window of the running program, whose windows may take a
// choice at once.
void OpenProgramSettings(ProgramWindows& windows);

// The tray control and the settings window for the running program's
// windows. The chord keys' toggle in the tray is there when the source has
// a toggle key.
class DesktopUse {
public:
    DesktopUse(ProgramWindows& windows, ChordKeySource* source);
    ~DesktopUse();

    // One line for standard error when there is no tray yet, else empty.
    std::string TrayNotice() const;
    // An entry of the tray menu, above Settings.
    void AddMenuEntry(const TrayControl::MenuEntry& entry) { tray_->AddEntry(entry); }

private:
    ProgramWindows& windows_;
    std::unique_ptr<TrayControl> tray_;
};

}  // namespace drev
