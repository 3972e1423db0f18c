// What the real port backends do for the key lines beyond reading and
// writing registers: a wait before each status read that follows a change
// of the data lines, and the level the lines are left at when the port is
// given back.
#pragma once

#include "port_syscalls.h"

namespace drev {

// When the scan moves from one key's line to the next, pin 15 rises from
// the previous key (if it is held) only through its pull-up. Read too
// soon, the next key reads as pressed too. A pull-up of about 10 kOhm on a
// cable's capacitance settles within 1 to 2 microseconds.
inline constexpr unsigned DefaultSettleMicroseconds = 3;
inline constexpr unsigned MaxSettleMicroseconds = 100;

// No line driven low, so no key's line is left pulled down through its
// diode once the program has gone.
inline constexpr unsigned char RestingDataLines = 0xFF;

class LineSettling {
public:
    LineSettling(PortSyscalls& syscalls, unsigned microseconds)
        : syscalls_(syscalls), microseconds_(microseconds) {}

    // After each write of the data register.
    void LinesChanged() { pending_ = microseconds_ > 0; }

    // Before each read of the status register: waits if the lines changed
    // since the last one, so the reading belongs to the line now driven.
    void BeforeStatusRead() {
        if (!pending_) return;
        syscalls_.BusyWait(microseconds_);
        pending_ = false;
    }

private:
    PortSyscalls& syscalls_;
    unsigned microseconds_;
    bool pending_ = false;
};

}  // namespace drev
