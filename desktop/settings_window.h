// The settings window (drev-keyboard --settings, the tray menu, Ctrl+Comma):
// the settings file's choices with plain labels, the devices present and
// what each needs, and start at login. A choice is saved to the settings
// file the moment it is made, and only that one key is written. Start at
// login takes effect at once, and so do the toggle key where the running
// program's source can take it (the practice keys), and in the running
// program the saying of what was typed, the Braille table (between
// words) and the layout (while the trainer is closed; a chart shows it when
// opened again); the rest at the next start, as the window says. A Braille table
// that cannot be opened is not saved.
#pragma once

#include "windows/program_windows.h"

#include <QWidget>

#include <string>

class QComboBox;
class QFormLayout;
class QLabel;

namespace drev {

class SettingsWindow : public QWidget {
public:
    // program: the absolute path that the autostart entry starts.
    // windows: the running program's, whose chord-key source, speech and
    // engine may take a choice at once; null for the settings window alone.
    SettingsWindow(ProgramWindows* windows, std::string settingsPath, std::string program, QWidget* parent = nullptr);

private:
    void AddChordKeysRow(QFormLayout* form, QComboBox* port);
    // Writes one setting and says so in words; false, said, when it could
    // not be written (the caller puts its control back).
    bool Save(const std::string& key, const std::string& value, const QString& words);
    void Say(const QString& line);

    bool ApplyNow(const std::string& key, const std::string& value);

    ProgramWindows* windows_;
    std::string settingsPath_;
    std::string program_;
    QLabel* outcome_;
};

// Opens the window, or brings it to the front; it gets the program's
// Ctrl+Q and Ctrl+Comma.
QWidget* OpenSettingsWindow(ProgramWindows* windows, const std::string& settingsPath, const std::string& program);

}  // namespace drev
