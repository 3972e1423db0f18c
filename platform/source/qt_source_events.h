// Serves a chord-key source from the Qt event loop: a socket notifier for
// each descriptor it watches, and its other reports handed on.
#pragma once

#include "platform/source/chord_key_source.h"

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <map>
#include <memory>

namespace drev {

class QtSourceEvents final : public QObject, public SourceEvents {
public:
    struct Handlers {
        std::function<void(bool on)> chordModeChanged;
        std::function<void(const std::string& line)> notice;
        std::function<void(const std::string& line)> failed;
    };

    QtSourceEvents(ChordKeySource& source, Handlers handlers);

    void WatchFd(int fd) override;
    void UnwatchFd(int fd) override;
    void ChordModeChanged(bool on) override;
    void Notice(const std::string& line) override;
    void Failed(const std::string& line) override;

private:
    ChordKeySource& source_;
    Handlers handlers_;
    std::map<int, std::unique_ptr<QSocketNotifier>> notifiers_;
};

}  // namespace drev
