#include "platform/session/console_vt_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace drev {

namespace {
constexpr const char* ActiveVtFile = "/sys/class/tty/tty0/active";
constexpr unsigned long VtMajor = 4;  // the kernel's tty major; minors 1 to 63 are the VTs
}  // namespace

std::optional<int> VirtualTerminalOf(unsigned long ttyNumber) {
    const unsigned long major = (ttyNumber >> 8) & 0xfff;
    const unsigned long minor = (ttyNumber & 0xff) | ((ttyNumber >> 12) & 0xfff00);
    if (major != VtMajor || minor < 1 || minor > 63) return std::nullopt;
    return static_cast<int>(minor);
}

bool NamesVirtualTerminal(const std::string& activeText, int vt) {
    const std::string name = "tty" + std::to_string(vt);
    return activeText.compare(0, activeText.find_last_not_of("\n") + 1, name) == 0;
}

std::unique_ptr<ConsoleVtWatch> ConsoleVtWatch::Start(std::string& whyNot) {
    // /proc/self/stat: pid (comm) state ppid pgrp session tty_nr ...; comm
    // may hold spaces, so count from its closing parenthesis.
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    std::optional<int> vt;
    if (close != std::string::npos) {
        std::istringstream fields(text.substr(close + 1));
        std::string state;
        long ppid = 0, group = 0, session = 0;
        unsigned long tty = 0;
        if (fields >> state >> ppid >> group >> session >> tty) vt = VirtualTerminalOf(tty);
    }
    if (!vt) {
        whyNot = "not started on a text console either";
        return nullptr;
    }
    std::unique_ptr<ConsoleVtWatch> watch(new ConsoleVtWatch);
    watch->vt_ = *vt;
    watch->activeFd_ = open(ActiveVtFile, O_RDONLY | O_CLOEXEC);
    if (watch->activeFd_ < 0 || !watch->activity_.Open(watch->ReadActive()) ||
        pipe2(watch->stop_, O_CLOEXEC) != 0) {
        whyNot = "cannot read which console is in front (" + std::string(ActiveVtFile) + ")";
        return nullptr;
    }
    watch->thread_ = std::thread([self = watch.get()] { self->Run(); });
    return watch;
}

bool ConsoleVtWatch::ReadActive() {
    char text[32] = {};
    const ssize_t bytes = pread(activeFd_, text, sizeof text - 1, 0);
    return bytes <= 0 || NamesVirtualTerminal(std::string(text, static_cast<std::size_t>(bytes)), vt_);
}

void ConsoleVtWatch::Run() {
    for (;;) {
        pollfd fds[2] = {{activeFd_, POLLPRI, 0}, {stop_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & (POLLPRI | POLLERR)) == 0) continue;
        activity_.Set(ReadActive());
    }
}

ConsoleVtWatch::~ConsoleVtWatch() {
    if (thread_.joinable()) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(stop_[1], &byte, 1);
        thread_.join();
    }
    for (int fd : {activeFd_, stop_[0], stop_[1]})
        if (fd >= 0) close(fd);
}

}  // namespace drev
