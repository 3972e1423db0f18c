// The layout editor (the settings window's "Edit a layout"): a layout of
// one's own made or changed cell by cell. A chord is written by its keys or
// dots, or pressed on the chord keys; what it should type is typed as a
// key-string; the chart that shows the chord is drawn with the layout being
// edited. Each cell is checked by the layout file's own reader, and the
// layout is saved to the user's layout folder, where the settings window's
// Layout list finds it.
#pragma once

#include "engine/layout/chord_layout.h"
#include "windows/program_windows.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace drev {

class LayoutEditor : public QWidget {
public:
    // windows: the running program's, whose chord keys can pick a chord;
    // null for the settings window alone.
    explicit LayoutEditor(ProgramWindows* windows, QWidget* parent = nullptr);

private:
    void StartFrom(int index);
    void PressChord();
    void ChordPressed(int code);
    void SetCell();
    void RemoveCell();
    void Save();
    void ShowCells();
    void ShowChartOf(int row);
    void Say(const QString& line);

    ProgramWindows* windows_;
    ChordLayout layout_;
    QComboBox* startFrom_;
    QLineEdit* id_;
    QLineEdit* name_;
    QLineEdit* chord_;
    QPushButton* press_;
    QComboBox* column_;
    QLineEdit* keyString_;
    QListWidget* cells_;
    QLabel* chart_;
    QLabel* outcome_;
    bool pressing_ = false;  // listening for one chord, before the trainer (gone, it stops)
};

// Opens the editor, or brings it to the front.
QWidget* OpenLayoutEditor(ProgramWindows* windows);

}  // namespace drev
