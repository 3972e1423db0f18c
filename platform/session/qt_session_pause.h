// The login session watched from the Qt event loop: the chord-key source
// paused while another session is in front, resumed when it is again.
#pragma once

#include "platform/session/pause_while_inactive.h"
#include "platform/session/session_activity.h"

#include <QSocketNotifier>

#include <functional>
#include <memory>
#include <string>

namespace drev {

class QtSessionPause {
public:
    // Watches the login session through logind, else the console's VT.
    // Null, and why, when there is neither to watch. A session not in
    // front already pauses the source at once.
    static std::unique_ptr<QtSessionPause> Start(ChordKeySource& source,
                                                 std::function<void(const std::string& line)> say,
                                                 std::string& whyNot);

private:
    QtSessionPause(std::unique_ptr<SessionActivity> watch, ChordKeySource& source,
                   std::function<void(const std::string& line)> say);

    std::unique_ptr<SessionActivity> watch_;
    PauseWhileInactive pause_;
    QSocketNotifier notifier_;
};

}  // namespace drev
