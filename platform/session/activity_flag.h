// Whether the session is in front, as a watching thread last found it, for
// the program's thread: the one piece every session watch shares. Fd turns
// readable when the finding changes.
#pragma once

#include <atomic>

namespace drev {

class ActivityFlag {
public:
    ActivityFlag() = default;
    ~ActivityFlag();
    ActivityFlag(const ActivityFlag&) = delete;
    ActivityFlag& operator=(const ActivityFlag&) = delete;

    // Makes the pipe behind Fd, with the first finding (which wakes
    // nothing); false when no pipe can be had.
    bool Open(bool active);
    int Fd() const { return wake_[0]; }
    // On the watching thread: wakes Fd when the finding differs from the last.
    void Set(bool active);
    // On the program's thread: the last finding; empties Fd.
    bool Take();

private:
    std::atomic<bool> active_{true};
    int wake_[2] = {-1, -1};
};

}  // namespace drev
