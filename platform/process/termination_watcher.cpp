#include "platform/process/termination_watcher.h"

#include "platform/process/key_release_guard.h"

#include <QCoreApplication>
#include <QSocketNotifier>

namespace drev {

TerminationWatcher::TerminationWatcher(QObject* parent) : QObject(parent) {
    const int fd = EnableTerminationNotifier();
    if (fd < 0) return;  // without the pipe a signal simply ends the program
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [notifier] {
        notifier->setEnabled(false);
        QCoreApplication::quit();
    });
}

}  // namespace drev
