// The login session watched from the Qt event loop: the chord-key source
// paused while another session is in front, resumed when it is again.
#pragma once

#include "login_session_watch.h"
#include "pause_while_inactive.h"

#include <QSocketNotifier>

#include <functional>
#include <memory>
#include <string>

namespace drev {

class QtSessionPause {
public:
    // Null, and why, when there is no login session to watch. A session
    // inactive already pauses the source at once.
    static std::unique_ptr<QtSessionPause> Start(ChordKeySource& source,
                                                 std::function<void(const std::string& line)> say,
                                                 std::string& whyNot);

private:
    QtSessionPause(std::unique_ptr<LoginSessionWatch> watch, ChordKeySource& source,
                   std::function<void(const std::string& line)> say);

    std::unique_ptr<LoginSessionWatch> watch_;
    PauseWhileInactive pause_;
    QSocketNotifier notifier_;
};

}  // namespace drev
