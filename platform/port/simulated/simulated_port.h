// A chord keyboard in software, wired as the real one: six switches, each
// joining one data line (key k on line k-1) through a diode to the status
// input of bit 3. The scan drives one line low at a time; the status bit
// reads low exactly when a closed switch sits on a low line.
#pragma once

#include "engine/chord_tables.h"
#include "engine/interfaces.h"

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

    // key is 1 (A) to 6 (F). Opening here is at once, as a wire opens.
    void SetSwitch(int key, bool closed);

    // A chord-key source's release: opens the switch, but only once a
    // complete scan pass has found it closed together with every key
    // pressed before this release. Until then it stays closed, no longer
    // held. So a chord is everything held between its first press and its
    // last release, however short it was and wherever the scans fell: the
    // keys of a chord pressed and let go between two scans (a fast typist's
    // chord, or key events that arrive in a burst) are all found by the
    // next scan. A key let go when no key went down since the last pass
    // opens at once, so a chord held across scans repeats and ends as on
    // the wired keyboard.
    void ReleaseSwitch(int key);
    bool SwitchClosed(int key) const;
    bool AnySwitchClosed() const;
    // Whether a key is still held: closed, and not only waiting for a
    // scan after its release.
    bool KeyHeld(int key) const;
    bool AnyKeyHeld() const;
    void OpenAllSwitches();

    // A bouncing contact: the switch is closed until the end of the next
    // complete scan pass (the status read after line F is driven), then opens.
    void CloseForOnePass(int key);

    // Called after every change that SetSwitch, ReleaseSwitch,
    // OpenAllSwitches or CloseForOnePass makes (a release that leaves its
    // switch closed for a scan too), so that a sleeping poll timer can wake
    // and the last release can be typed at once. Never during a scan.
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
    KeyTable<bool> closed_{};
    KeyTable<bool> bouncing_{};  // opens at the end of the next scan pass
    bool pressedSincePass_ = false;  // a switch closed since the last scan pass ended
    std::function<void()> changed_;
    bool brailleKeysWanted_ = false;
    std::deque<BrailleKey> brailleKeys_;
};

}  // namespace drev
