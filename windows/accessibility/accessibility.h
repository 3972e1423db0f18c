// What screen readers learn about the program's windows: their roles, and
// for every control a name and a description in plain words, beside the
// caption it shows ("hlp" is "Help").
#pragma once

#include <QComboBox>
#include <QString>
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

// A drop-down list that NameWithChoice can name: Qt's own interface for a
// list names a closed one by its current text and leaves its label to a
// relation, which Orca reads instead, and gives no selection, so Orca says
// only "Lesson, combo box".
class ChoiceList : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
};

// Names the list by its label with its choice, "Lesson: Punctuation", kept
// up as the choice changes.
void NameWithChoice(ChoiceList* list, const QString& name);

}  // namespace drev
