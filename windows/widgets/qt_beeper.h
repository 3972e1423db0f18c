// The system's short alert sound, through the toolkit.
#pragma once

#include "engine/interfaces.h"

#include <QApplication>

namespace drev {

class QtBeeper : public Beeper {
public:
    void Beep() override { QApplication::beep(); }
};

}  // namespace drev
