// Form5, the mode indicator: a one-line window showing the engine's status
// line while the user types into another application.
#pragma once

#include "windows/widgets/picture_area.h"
#include "windows/program_windows.h"

#include <QPointer>

#include <QWidget>

namespace drev {

class Form5 : public QWidget {
    Q_OBJECT
public:
    explicit Form5(ProgramWindows& windows);

    // Shows the window and prints the first line into its strip.
    void LoadSteps();

protected:
    // Hands the status line back to the main window's strip.
    void closeEvent(QCloseEvent* event) override;

private:
    ProgramWindows& windows_;
    QPointer<QWidget> cameFrom_;  // the window the focus came from, for Escape
};

Form5* OpenForm5(ProgramWindows& windows);

}  // namespace drev
