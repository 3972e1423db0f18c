// A uinput typer for a given session keyboard on a stand-in device that
// keeps every event written (or hands them to `deliver`), on fake time.
#pragma once

#include "tests/typer/usupport/fake_uinput_device.h"
#include "platform/typer/uinput/uinput_typer.h"

#include <stdexcept>

namespace drev::testing {

class RecordingTyper {
public:
    explicit RecordingTyper(const SessionKeyboard& keyboard, UinputTyper::Options options = {},
                            FakeUinputDevice::Deliver deliver = {}) {
        if (!deliver) deliver = [this](const input_event* e, std::size_t n) { written.insert(written.end(), e, e + n); };
        options.keyboard = keyboard;
        options.device.clock = &clock;
        std::string error;
        typer_ = UinputTyper::Open(std::make_unique<FakeUinputDevice>(record, std::move(deliver)), options, error);
        if (!typer_) throw std::runtime_error(error);
    }

    UinputTyper& Typer() { return *typer_; }
    void Type(const Cp1252String& keyString) { KeyStringTyper(*typer_).TypeKeyString(keyString); }

    FakeClock clock;
    DeviceRecord record;
    std::vector<input_event> written;

private:
    std::unique_ptr<UinputTyper> typer_;
};

}  // namespace drev::testing
