// Whether the text console's virtual terminal this program was started on
// is the one in front, for a program outside any logind session: the
// kernel tells the VT in front in /sys/class/tty/tty0/active, and wakes
// pollers of that file (POLLPRI) when it changes.
//
// A thread of its own waits on the file; the program's thread learns of a
// change by a descriptor turning readable, and asks Active().
#pragma once

#include "platform/session/activity_flag.h"
#include "platform/session/session_activity.h"

#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace drev {

// The VT number (1 to 63) of a controlling terminal, from its device
// number as /proc/PID/stat gives it (tty_nr), or nothing for another
// terminal (a pseudo-terminal, a serial line).
std::optional<int> VirtualTerminalOf(unsigned long ttyNumber);

// Whether the text of the active attribute ("tty3\n") names VT `vt`.
bool NamesVirtualTerminal(const std::string& activeText, int vt);

class ConsoleVtWatch final : public SessionActivity {
public:
    // Null, and why, when the program was not started on a VT.
    static std::unique_ptr<ConsoleVtWatch> Start(std::string& whyNot);
    ~ConsoleVtWatch() override;
    ConsoleVtWatch(const ConsoleVtWatch&) = delete;
    ConsoleVtWatch& operator=(const ConsoleVtWatch&) = delete;

    int Fd() const override { return activity_.Fd(); }
    bool Active() override { return activity_.Take(); }

private:
    ConsoleVtWatch() = default;
    bool ReadActive();
    void Run();

    int vt_ = 0;
    int activeFd_ = -1;  // the sysfs attribute
    int stop_[2] = {-1, -1};
    ActivityFlag activity_;
    std::thread thread_;
};

}  // namespace drev
