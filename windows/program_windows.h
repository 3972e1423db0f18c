// The program's windows, Form1 to Form11. Each exists at most once: opening
// a window that is closed creates and shows it (running its load steps);
// opening one that is open brings it to the front. Nothing here blocks.
#pragma once

#include "chord_engine.h"
#include "window_status_strips.h"

#include <QPointer>
#include <QWidget>

#include <array>

namespace drev {

enum class FormId { Form1 = 1, Form2, Form3, Form4, Form5, Form6, Form7, Form8, Form9, Form10, Form11 };

class ProgramWindows {
public:
    ProgramWindows(ChordEngine& engine, Port& port, WindowStatusStrips& strips);

    QWidget* Open(FormId form);
    QWidget* Find(FormId form) const;  // nullptr while the window is closed

    ChordEngine& engine;
    Port& port;
    WindowStatusStrips& strips;

private:
    std::array<QPointer<QWidget>, 12> open_{};  // indexed by form number
};

// Brings an open window to the front and gives it the focus.
void BringToFront(QWidget* window);

}  // namespace drev
