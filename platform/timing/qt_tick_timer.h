// A QTimer as a TickTimer.
#pragma once

#include "platform/timing/tick_timer.h"

#include <QPointer>
#include <QTimer>

namespace drev {

class QtTickTimer final : public TickTimer {
public:
    explicit QtTickTimer(QTimer* timer) : timer_(timer) {}
    void Start(int periodMs) override {
        if (timer_) timer_->start(periodMs);
    }
    void Stop() override {
        if (timer_) timer_->stop();
    }

private:
    // Becomes null when the QTimer is destroyed elsewhere, so Start and Stop then do nothing; this
    // class never deletes the timer.
    QPointer<QTimer> timer_;
};

}  // namespace drev
