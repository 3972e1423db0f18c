// What the real port backends do for the key lines beyond reading and
// writing registers: a wait before each status read that follows a change
// of the data lines, and the level the lines are left at when the port is
// given back.
#pragma once

#include "platform/port/port_syscalls.h"

namespace drev {

// When the scan moves from one key's line to the next, the return line on
// pin 15 is pulled down at once if the key on the new line is held, but
// rises only through its pull-up if it was held down by the key on the
// previous line. Read too soon, the next key reads as pressed too. A
// pull-up of about 10 kOhm on a cable's capacitance settles within 1 to 2
// microseconds.
inline constexpr unsigned DefaultSettleMicroseconds = 3;
inline constexpr unsigned MaxSettleMicroseconds = 100;

// No line driven low, so no key's line is left pulled down through its
// diode once the program has gone.
inline constexpr unsigned char RestingDataLines = 0xFF;

// Bit 3 of the status register: the return line, low while a held key's
// line is driven low.
inline constexpr unsigned char ReturnLineBit = 0x08;

// Waits where the return line may still be rising: before a status read
// that follows a change of the data lines, when the read before it found
// the line low. Idle scans, and the port monitor's reads, wait for nothing.
class LineSettling {
public:
    LineSettling(PortSyscalls& syscalls, unsigned microseconds)
        : syscalls_(syscalls), microseconds_(microseconds) {}

    // After each write of the data register.
    void LinesChanged() { linesChanged_ = true; }

    void BeforeStatusRead() {
        if (microseconds_ > 0 && linesChanged_ && returnLineWasLow_)
            syscalls_.BusyWait(microseconds_);
        linesChanged_ = false;
    }
    void AfterStatusRead(unsigned char status) {
        returnLineWasLow_ = (status & ReturnLineBit) == 0;
    }

private:
    PortSyscalls& syscalls_;
    unsigned microseconds_;
    bool linesChanged_ = false;
    bool returnLineWasLow_ = true;  // not known at open: wait once
};

}  // namespace drev
