// A stand-in for the port system calls: writes every call to a log in a
// readable form, answers the register reads from a simulated chord keyboard
// wired to the port, and fails chosen calls with a chosen errno.
#pragma once

#include "port_syscalls.h"
#include "simulated_port.h"

#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <string>
#include <vector>

namespace drev::testing {

class RecordingSyscalls : public PortSyscalls {
public:
    static constexpr int DeviceFd = 7;

    std::vector<std::string> log;
    SimulatedKeyboardPort keyboard;  // what sits on the port

    // errno for the call to fail with; 0 = succeed.
    int openError = 0;
    int claimError = 0;
    int readError = 0;
    int iopermError = 0;

    int Open(const char* path, int) override {
        log.push_back(std::string("open ") + path);
        return openError ? -openError : DeviceFd;
    }

    int Ioctl(int fd, unsigned long request, void* argument) override {
        auto* byte = static_cast<unsigned char*>(argument);
        const std::string on = fd == DeviceFd ? "" : " on fd " + std::to_string(fd);
        switch (request) {
        case PPCLAIM:
            log.push_back("PPCLAIM" + on);
            return claimError ? -claimError : 0;
        case PPRELEASE:
            log.push_back("PPRELEASE" + on);
            return 0;
        case PPWDATA:
            log.push_back("PPWDATA " + std::to_string(*byte) + on);
            keyboard.vbOut(888, *byte);
            return 0;
        case PPWCONTROL:
            log.push_back("PPWCONTROL " + std::to_string(*byte) + on);
            return 0;
        case PPRDATA: return Read("PPRDATA" + on, 888, byte);
        case PPRSTATUS: return Read("PPRSTATUS" + on, 889, byte);
        case PPRCONTROL: return Read("PPRCONTROL" + on, 890, byte);
        default:
            log.push_back("ioctl " + std::to_string(request) + on);
            return -EINVAL;
        }
    }

    int Close(int fd) override {
        log.push_back("close " + std::to_string(fd));
        return 0;
    }

    int Ioperm(unsigned long from, unsigned long count, int turnOn) override {
        log.push_back("ioperm " + std::to_string(from) + " " + std::to_string(count) + " " +
                      std::to_string(turnOn));
        return turnOn && iopermError ? -iopermError : 0;
    }

    void Outb(unsigned char value, unsigned short port) override {
        log.push_back("outb " + std::to_string(value) + " " + std::to_string(port));
        keyboard.vbOut(static_cast<Int16>(port), value);
    }

    unsigned char Inb(unsigned short port) override {
        log.push_back("inb " + std::to_string(port));
        return static_cast<unsigned char>(keyboard.vbInp(static_cast<Int16>(port)));
    }

private:
    int Read(std::string entry, Int16 port, unsigned char* byte) {
        log.push_back(std::move(entry));
        if (readError) return -readError;
        *byte = static_cast<unsigned char>(keyboard.vbInp(port));
        return 0;
    }
};

}  // namespace drev::testing
