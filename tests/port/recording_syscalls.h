// A stand-in for the port system calls: writes every call to a log in a
// readable form, answers the register reads from a simulated chord keyboard
// wired to the port, serves the kernel's files from a table, and fails
// chosen calls with a chosen errno.
#pragma once

#include "platform/port/port_syscalls.h"
#include "platform/port/simulated/simulated_port.h"

#include <linux/major.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

namespace drev::testing {

class RecordingSyscalls : public PortSyscalls {
public:
    static constexpr int DeviceFd = 7;

    std::vector<std::string> log;
    SimulatedKeyboardPort keyboard;  // what sits on the port
    unsigned char control = SimulatedKeyboardPort::IdleControl;
    unsigned short base = 888;      // where the direct backend finds the data register
    unsigned portNumber = 0;        // the ppdev device's minor: parportN
    std::map<std::string, std::string> files;  // the kernel's files; others are missing

    // A return line on pin 15 that rises slowly: until this many
    // microseconds have been waited after a data write, a key on the line
    // driven before still reads as down.
    unsigned riseMicroseconds = 0;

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
        case PPDATADIR:
            log.push_back("PPDATADIR " + std::to_string(*static_cast<int*>(argument)) + on);
            return 0;
        case PPWDATA:
            log.push_back("PPWDATA " + std::to_string(*byte) + on);
            WriteData(*byte);
            return 0;
        case PPWCONTROL:
            log.push_back("PPWCONTROL " + std::to_string(*byte) + on);
            control = *byte;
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

    int Fstat(int fd, struct stat& status) override {
        log.push_back("fstat " + std::to_string(fd));
        status = {};
        status.st_mode = S_IFCHR | 0660;
        status.st_rdev = makedev(PP_MAJOR, portNumber);
        return 0;
    }

    int Ioperm(unsigned long from, unsigned long count, int turnOn) override {
        log.push_back("ioperm " + std::to_string(from) + " " + std::to_string(count) + " " +
                      std::to_string(turnOn));
        return turnOn && iopermError ? -iopermError : 0;
    }

    void Outb(unsigned char value, unsigned short port) override {
        log.push_back("outb " + std::to_string(value) + " " + std::to_string(port));
        if (port == base) WriteData(value);
        if (port == base + 2) control = value;
    }

    unsigned char Inb(unsigned short port) override {
        log.push_back("inb " + std::to_string(port));
        return RegisterValue(static_cast<Int16>(888 + (port - base)));
    }

    void BusyWait(unsigned microseconds) override {
        log.push_back("wait " + std::to_string(microseconds) + " us");
        waited_ += microseconds;
    }

    int ReadFile(const char* path, std::string& text) override {
        log.push_back(std::string("read ") + path);
        const auto file = files.find(path);
        if (file == files.end()) return -ENOENT;
        text = file->second;
        return 0;
    }

private:
    void WriteData(unsigned char value) {
        previousData_ = data_;
        data_ = value;
        waited_ = 0;
        keyboard.vbOut(888, value);
    }

    unsigned char RegisterValue(Int16 port) {
        if (port == 890) return control;
        if (port != 889 || waited_ >= riseMicroseconds)
            return static_cast<unsigned char>(keyboard.vbInp(port));
        // Not settled: both the line driven before and the one driven now pull pin 15.
        keyboard.vbOut(888, static_cast<Int16>(previousData_ & data_));
        const auto status = static_cast<unsigned char>(keyboard.vbInp(889));
        keyboard.vbOut(888, data_);
        return status;
    }

    int Read(std::string entry, Int16 port, unsigned char* byte) {
        log.push_back(std::move(entry));
        if (readError) return -readError;
        *byte = RegisterValue(port);
        return 0;
    }

    unsigned char data_ = 0xFF;
    unsigned char previousData_ = 0xFF;
    unsigned waited_ = 0;
};

}  // namespace drev::testing
