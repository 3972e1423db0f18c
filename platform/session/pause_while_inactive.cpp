#include "platform/session/pause_while_inactive.h"

namespace drev {

void PauseWhileInactive::SessionActive(bool active) {
    if (active != paused_) return;  // no change
    paused_ = !active;
    if (paused_) {
        source_.Pause();
        say_("the login session is no longer the active one: every device given back until it is again");
    } else {
        source_.Resume();
        say_("the login session is active again: the devices are taken again, each once its keys are up");
    }
}

}  // namespace drev
