// A repeating timer, as the schedulers here see it: the program's is a
// QTimer (qt_tick_timer.h), a test's runs on simulated time.
#pragma once

namespace drev {

class TickTimer {
public:
    virtual ~TickTimer() = default;
    // (Re)starts the timer: it fires one period from now, then every period.
    virtual void Start(int periodMs) = 0;
    virtual void Stop() = 0;
};

}  // namespace drev
