#include "platform/port/simulated/simulated_port.h"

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
        for (int key = 1; key <= KeyCount; ++key)
            if (closed_[key] && (data_ & ConstKeyWeight(key)) == 0) sensed = true;
        if (data_ == LastLinePattern) {
            // This pass found every key closed at once: those only waiting
            // for it open.
            pressedSincePass_ = false;
            for (int key = 1; key <= KeyCount; ++key)
                if (bouncing_[key]) closed_[key] = bouncing_[key] = false;
        }
        return sensed ? static_cast<Int16>(IdleStatus & ~KeySenseBit) : IdleStatus;
    }
    default:
        return 0xFF;  // nothing answers at other addresses
    }
}

void SimulatedKeyboardPort::SetSwitch(int key, bool closed) {
    if (!closed_.Holds(key)) return;
    const bool change = closed_[key] != closed || bouncing_[key];
    if (closed && !closed_[key]) pressedSincePass_ = true;
    closed_[key] = closed;
    bouncing_[key] = false;
    if (change) Changed();
}

void SimulatedKeyboardPort::ReleaseSwitch(int key) {
    if (!closed_.Holds(key) || !closed_[key] || bouncing_[key]) return;
    if (!pressedSincePass_) {
        SetSwitch(key, false);
        return;
    }
    bouncing_[key] = true;  // opens at the end of the next pass
    Changed();              // no longer held: the last release is typed at once
}

bool SimulatedKeyboardPort::SwitchClosed(int key) const {
    return closed_.Holds(key) && closed_[key];
}

bool SimulatedKeyboardPort::AnySwitchClosed() const {
    return closed_ != decltype(closed_){};
}

bool SimulatedKeyboardPort::KeyHeld(int key) const {
    return SwitchClosed(key) && !bouncing_[key];
}

bool SimulatedKeyboardPort::AnyKeyHeld() const {
    for (int key = 1; key <= KeyCount; ++key)
        if (KeyHeld(key)) return true;
    return false;
}

void SimulatedKeyboardPort::OpenAllSwitches() {
    const bool change = AnySwitchClosed();
    closed_.fill(false);
    bouncing_.fill(false);
    pressedSincePass_ = false;
    if (change) Changed();
}

void SimulatedKeyboardPort::CloseForOnePass(int key) {
    if (!closed_.Holds(key)) return;
    if (!closed_[key]) pressedSincePass_ = true;
    closed_[key] = true;
    bouncing_[key] = true;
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
