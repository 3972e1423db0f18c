// Stand-ins for the kernel's uinput device and for time, so the uinput
// backend runs in tests without /dev/uinput and without sleeping.
#pragma once

#include "platform/typer/uinput/uinput_device.h"
#include "tests/typer/usupport/fake_clock.h"

#include <cerrno>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace drev::testing {

// What the backend announced to the kernel.
struct DeviceRecord {
    std::set<int> eventBits;
    std::set<int> keyBits;
    std::set<int> mscBits;
    std::string name;
    input_id id{};
    int creates = 0;
    int destroys = 0;
};

// Records the setup and hands every written event to `deliver`.
class FakeUinputDevice final : public UinputDevice {
public:
    using Deliver = std::function<void(const input_event*, std::size_t)>;
    FakeUinputDevice(DeviceRecord& record, Deliver deliver) : record_(record), deliver_(std::move(deliver)) {}

    int failSetupWith = 0;
    int failWriteNumber = 0;  // 1-based write that fails once with EIO
    std::string eventNode;    // what EventNode says once the device exists

    int SetEventBit(int type) override { record_.eventBits.insert(type); return 0; }
    int SetKeyBit(int code) override { record_.keyBits.insert(code); return 0; }
    int SetMscBit(int code) override { record_.mscBits.insert(code); return 0; }
    int SetLedBit(int) override { return 0; }
    int Setup(const uinput_setup& setup) override {
        record_.name = setup.name;
        record_.id = setup.id;
        return failSetupWith;
    }
    int Create() override { ++record_.creates; return 0; }
    int Destroy() override { ++record_.destroys; return 0; }
    int Write(const input_event* events, std::size_t count) override {
        if (++writes_ == failWriteNumber) return EIO;
        deliver_(events, count);
        return 0;
    }
    std::string EventNode() const override { return record_.creates > 0 ? eventNode : std::string(); }

private:
    DeviceRecord& record_;
    Deliver deliver_;
    int writes_ = 0;
};

}  // namespace drev::testing
