#include "platform/process/stop_watcher.h"

#include "platform/process/stop_signals.h"

#include <QSocketNotifier>

namespace drev {

StopWatcher::StopWatcher(std::function<void()> giveBack, std::function<void()> takeAgain, QObject* parent)
    : QObject(parent) {
    const int fd = EnableStopNotifier();
    if (fd < 0) return;  // without the pipe a stop signal simply stops the program
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this,
            [giveBack = std::move(giveBack), takeAgain = std::move(takeAgain)] {
                StopForPendingSignal(giveBack, takeAgain);
            });
}

}  // namespace drev
