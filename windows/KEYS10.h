// Form10, the About window: one line naming the program's maker.
#pragma once

#include "program_windows.h"

#include <QWidget>

namespace drev {

// The credit line of the build (two leading blanks, 58 characters).
QString CreditLine();

QWidget* OpenForm10(ProgramWindows& windows);

}  // namespace drev
