#include "platform/session/activity_flag.h"

#include <fcntl.h>
#include <unistd.h>

namespace drev {

bool ActivityFlag::Open(bool active) {
    active_ = active;
    return pipe2(wake_, O_CLOEXEC | O_NONBLOCK) == 0;
}

void ActivityFlag::Set(bool active) {
    if (active_.exchange(active) == active) return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(wake_[1], &byte, 1);
}

bool ActivityFlag::Take() {
    char bytes[16];
    while (read(wake_[0], bytes, sizeof bytes) > 0) {
    }
    return active_;
}

ActivityFlag::~ActivityFlag() {
    for (int fd : wake_)
        if (fd >= 0) close(fd);
}

}  // namespace drev
