// A chord keyboard in software, wired as the real one: six switches, each
// joining one data line (key k on line k-1) through a diode to the status
// input of bit 3. The scan drives one line low at a time; the status bit
// reads low exactly when a closed switch sits on a low line.
#pragma once

#include "interfaces.h"

#include <array>
#include <deque>
#include <functional>

namespace drev {

class SimulatedKeyboardPort : public Port, public BrailleKeyboard {
public:
    static constexpr Int16 IdleStatus = 0x7F;
    static constexpr Int16 KeySenseBit = 8;
    static constexpr Int16 IdleControl = 0xCC;  // what an idle control register reads

    void vbOut(Int16 port, Int16 value) override;
    Int16 vbInp(Int16 port) override;

    // key is 1 (A) to 6 (F).
    void SetSwitch(int key, bool closed);

    // Opens the switch, but not before a complete scan pass has found it
    // closed: a key pressed and let go between two scans (key events that
    // arrive in a burst) still counts once.
    void ReleaseSwitch(int key);
    bool SwitchClosed(int key) const;
    bool AnySwitchClosed() const;
    void OpenAllSwitches();

    // A bouncing contact: the switch is closed until the end of the next
    // complete scan pass (the status read after line F is driven), then opens.
    void CloseForOnePass(int key);

    // Called after every change that SetSwitch, OpenAllSwitches or
    // CloseForOnePass makes, so that a sleeping poll timer can wake.
    void SetChangeListener(std::function<void()> listener);

    // The keys beside the six dots (space, Backspace, Enter) of a keyboard
    // source: whether the engine reads them now, so that the source takes
    // them instead of passing them on; and a press of one, kept in order
    // until the engine takes it (a change, as a switch's).
    bool BrailleKeysWanted() const { return brailleKeysWanted_; }
    void PressBrailleKey(BrailleKey key);
    void SetBrailleKeysWanted(bool wanted) override { brailleKeysWanted_ = wanted; }
    std::optional<BrailleKey> TakeBrailleKey() override;

private:
    void Changed();

    Int16 data_ = 255;
    std::array<bool, 6> closed_{};
    std::array<bool, 6> bouncing_{};
    std::array<bool, 6> scanned_{};  // closed through the end of a scan pass
    std::function<void()> changed_;
    bool brailleKeysWanted_ = false;
    std::deque<BrailleKey> brailleKeys_;
};

}  // namespace drev
