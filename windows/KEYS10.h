// Form10, the About window: one line naming the program's maker.
#pragma once

#include "windows/program_windows.h"

#include <QWidget>

namespace drev {

// The credit line of the build (two leading blanks, 58 characters).
QString CreditLine();

class Form10 : public QWidget {
    Q_OBJECT
public:
    Form10();
};

QWidget* OpenForm10(ProgramWindows& windows);

}  // namespace drev
