// Ends a Qt program in good order when it is told to stop (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT) while it is not typing: the event loop quits, so the
// windows close and the typers are destroyed, giving back what they
// borrowed (an X keymap, say). A signal in the middle of a key-string is
// still handled at once by the release guard: keys up, then the end.
//
//     QApplication app(argc, argv);
//     drev::TerminationWatcher watcher;
//     int status = app.exec();
//     ... destroy the typers ...
//     drev::CheckForTermination();  // ends by the signal, if there was one
//     return status;
#pragma once

#include <QObject>

namespace drev {

class TerminationWatcher final : public QObject {
public:
    explicit TerminationWatcher(QObject* parent = nullptr);
};

}  // namespace drev
