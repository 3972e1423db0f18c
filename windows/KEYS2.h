// Form2, the help hub: the main-characters chart and a column of buttons
// that open the other charts, the indicator and the About window.
#pragma once

#include "windows/program_windows.h"

#include <QPixmap>
#include <QWidget>

namespace drev {

class Form2 : public QWidget {
    Q_OBJECT
public:
    explicit Form2(ProgramWindows& windows);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap chart_;
};

Form2* OpenForm2(ProgramWindows& windows);

}  // namespace drev
