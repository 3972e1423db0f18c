// The stop signals (stop_signals.h) served from a Qt event loop: on
// Ctrl+Z, SIGTTIN or SIGTTOU, giveBack runs, the program stops, and once
// continued takeAgain runs.
#pragma once

#include <QObject>

#include <functional>

namespace drev {

class StopWatcher final : public QObject {
public:
    StopWatcher(std::function<void()> giveBack, std::function<void()> takeAgain, QObject* parent = nullptr);
};

}  // namespace drev
