#include "simulated_port.h"

namespace drev {

namespace {
constexpr Int16 LastLinePattern = 223;  // line F low: the end of a scan pass
}

void SimulatedKeyboardPort::vbOut(Int16 port, Int16 value) {
    if (port == DataRegister) data_ = static_cast<Int16>(value & 0xFF);
}

Int16 SimulatedKeyboardPort::vbInp(Int16 port) {
    switch (port) {
    case DataRegister:
        return data_;
    case ControlRegister:
        return IdleControl;
    case StatusRegister: {
        bool sensed = false;
        for (int line = 0; line < 6; ++line)
            if (closed_[line] && (data_ & (1 << line)) == 0) sensed = true;
        if (data_ == LastLinePattern) {
            for (int line = 0; line < 6; ++line) {
                scanned_[line] = closed_[line];
                if (bouncing_[line]) closed_[line] = bouncing_[line] = false;
            }
        }
        return sensed ? static_cast<Int16>(IdleStatus & ~KeySenseBit) : IdleStatus;
    }
    default:
        return 0xFF;  // nothing answers at other addresses
    }
}

void SimulatedKeyboardPort::SetSwitch(int key, bool closed) {
    if (key < 1 || key > 6) return;
    const bool change = closed_[key - 1] != closed || bouncing_[key - 1];
    closed_[key - 1] = closed;
    bouncing_[key - 1] = false;
    scanned_[key - 1] = false;
    if (change) Changed();
}

void SimulatedKeyboardPort::ReleaseSwitch(int key) {
    if (key < 1 || key > 6 || !closed_[key - 1]) return;
    if (scanned_[key - 1])
        SetSwitch(key, false);
    else
        bouncing_[key - 1] = true;  // opens at the end of the next pass
}

bool SimulatedKeyboardPort::SwitchClosed(int key) const {
    return key >= 1 && key <= 6 && closed_[key - 1];
}

bool SimulatedKeyboardPort::AnySwitchClosed() const {
    return closed_ != decltype(closed_){};
}

void SimulatedKeyboardPort::OpenAllSwitches() {
    const bool change = AnySwitchClosed();
    closed_.fill(false);
    bouncing_.fill(false);
    scanned_.fill(false);
    if (change) Changed();
}

void SimulatedKeyboardPort::CloseForOnePass(int key) {
    if (key < 1 || key > 6) return;
    closed_[key - 1] = true;
    bouncing_[key - 1] = true;
    Changed();
}

void SimulatedKeyboardPort::PressBrailleKey(BrailleKey key) {
    brailleKeys_.push_back(key);
    Changed();
}

std::optional<BrailleKey> SimulatedKeyboardPort::TakeBrailleKey() {
    if (brailleKeys_.empty()) return std::nullopt;
    const BrailleKey key = brailleKeys_.front();
    brailleKeys_.pop_front();
    return key;
}

void SimulatedKeyboardPort::SetChangeListener(std::function<void()> listener) {
    changed_ = std::move(listener);
}

void SimulatedKeyboardPort::Changed() {
    if (changed_) changed_();
}

}  // namespace drev
