/*
 * Ties a chord-key source to Qt's event loop: a read notifier for each watched descriptor calls
 * the source's Service, and the source's reports go to the handlers, where an empty one is
 * skipped.
 */
#include "platform/source/qt_source_events.h"

namespace drev {

QtSourceEvents::QtSourceEvents(ChordKeySource& source, Handlers handlers)
    : source_(source), handlers_(std::move(handlers)) {}

void QtSourceEvents::WatchFd(int fd) {
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, this, [this, fd] { source_.Service(fd); });
    notifiers_[fd] = std::move(notifier);
}

void QtSourceEvents::UnwatchFd(int fd) {
    // Deleted later: the source may stop watching from inside Service.
    if (auto found = notifiers_.find(fd); found != notifiers_.end()) {
        // release() comes first, or erasing the entry would delete the notifier at once, possibly
        // while its activated signal is still being delivered.
        found->second.release()->deleteLater();
        notifiers_.erase(found);
    }
}

void QtSourceEvents::ChordModeChanged(bool on) {
    if (handlers_.chordModeChanged) handlers_.chordModeChanged(on);
}

void QtSourceEvents::Notice(const std::string& line) {
    if (handlers_.notice) handlers_.notice(line);
}

void QtSourceEvents::Failed(const std::string& line) {
    if (handlers_.failed) handlers_.failed(line);
}

}  // namespace drev
