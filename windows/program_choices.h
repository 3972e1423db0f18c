// The running program's choices that its windows change while it runs, and
// the settings window where they are made. The windows know them only
// through this; the program implements it on top of what it has built.
#pragma once

#include <string>

namespace drev {

class ProgramWindows;

class ProgramChoices {
public:
    virtual ~ProgramChoices() = default;

    // Each says whether the choice is in effect now; false when it cannot
    // be had now (it then takes effect the next time the program starts).
    // Saying what each chord typed (--say-typed).
    virtual bool SayTyped(bool on) = 0;
    // The Braille mode's table: a liblouis file name; empty: the program's own.
    virtual bool UseBrailleTable(const std::string& table) = 0;
    // The layout: a layout's name or file; empty: the built-in one.
    virtual bool UseLayout(const std::string& layout) = 0;

    // Ctrl+Comma in any of the windows, and the tray's Settings entry.
    virtual void OpenSettings(ProgramWindows& windows) = 0;
};

}  // namespace drev
