// What screen readers learn about the program's windows: their roles, and
// for every control a name and a description in plain words, beside the
// caption it shows ("hlp" is "Help").
#pragma once

#include <QWidget>

#include <span>

namespace drev {

// Makes Qt describe the program's own widget classes: each window is a
// frame, a picture area is a picture or a status bar with its text, the
// announcer's node is a notification. Safe to call more than once; it must
// run before the first window is shown.
void InstallAccessibleInterfaces();

// The words a screen reader says for one control, found by its name.
struct ControlWords {
    const char* control;  // object name, such as "Command4"
    const char* name;
    const char* description;
};

// Names and describes the window's controls.
void SetControlWords(QWidget* window, std::span<const ControlWords> words);

}  // namespace drev
