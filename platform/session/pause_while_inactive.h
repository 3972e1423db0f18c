// A chord-key source paused while the login session is not the active one
// (another user's session is in front) and resumed when it is again, with
// one line each time.
#pragma once

#include "platform/source/chord_key_source.h"

#include <functional>
#include <string>

namespace drev {

class PauseWhileInactive {
public:
    PauseWhileInactive(ChordKeySource& source, std::function<void(const std::string& line)> say)
        : source_(source), say_(std::move(say)) {}

    void SessionActive(bool active);

private:
    ChordKeySource& source_;
    std::function<void(const std::string& line)> say_;
    bool paused_ = false;
};

}  // namespace drev
