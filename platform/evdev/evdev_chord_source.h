// Chord keys from Linux input devices, read directly (evdev): a chord pad
// named on the command line, or every PC keyboard, for Wayland and the
// console. The devices are taken for the program alone (EVIOCGRAB) and
// their chord keys close the chord keyboard's switches; a keyboard's other
// events go through the program's virtual keyboard (see chord_key_router.h).
//
// Safety:
//  - A device is taken only while none of its keys is down. At start-up the
//    source waits a little for held keys (the Enter that started the
//    program) to go up; later it takes a device in the first moment its
//    keys are all up.
//  - When a device goes away (unplugged; suspend and resume end every read
//    with ENODEV), its chord keys let go of their switches and every key it
//    held through the virtual keyboard goes up there. Keyboards plugged in
//    later are taken too, and a chord pad that comes back is taken again.
//  - ReleaseHeldKeys (on exit, a signal, an error) releases every key held
//    through the virtual keyboard and gives every device back.
//  - Backspace+Escape+Enter held together does the same and ends the
//    program, for the day something goes wrong while the keyboard is taken.
//  - The program's own virtual keyboard is never read.
#pragma once

#include "chord_key_router.h"
#include "evdev_device.h"
#include "key_release_guard.h"
#include "uinput_device.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace drev {

struct EvdevSourceSettings {
    EvdevUse use = EvdevUse::Keyboard;
    std::string padPath;                  // the chord pad (ChordPad only)
    std::optional<ChordKeyCodes> padKeys; // --keys; otherwise the pad's first six
    int toggleKey = 0;                    // Keyboard only; 0: none
    std::chrono::milliseconds startWait{3000};  // for keys held at start-up
};

// What the source tells the program while it runs.
class EvdevSourceListener {
public:
    virtual ~EvdevSourceListener() = default;
    virtual void ChordModeChanged(bool on) = 0;
    // A device came or went: one line for standard error.
    virtual void Notice(const std::string& line) = 0;
    // Everything has been given back and the program should end: the
    // emergency sequence, or the virtual keyboard failed.
    virtual void Ended(const std::string& line) = 0;
};

class EvdevChordSource final : public KeyHolder {
public:
    // passThrough: the virtual keyboard the keyboards' other events go
    // through (Keyboard only; the same device the chords are typed on).
    EvdevChordSource(EvdevSourceSettings settings, EvdevSyscalls& syscalls, ChordKeySwitches& switches,
                     UinputDevice* passThrough, EvdevSourceListener& listener);
    ~EvdevChordSource();  // gives everything back

    // Opens and takes the devices. On failure returns false and sets error
    // to one line: the device, the reason and the fix.
    bool Start(std::string& error);

    // For the start-up line: what is read and which keys are the chord keys.
    std::string Description() const;
    const ChordKeyCodes& ChordKeys() const { return settings_.padKeys ? *settings_.padKeys : keys_; }

    // The descriptors to watch for reading; they change as devices come
    // and go.
    std::vector<int> Descriptors() const;
    void OnReadable(int fd);

    bool ChordMode() const { return router_ ? router_->ChordMode() : true; }
    void ReleaseHeldKeys() noexcept override;

private:
    bool OpenPad(std::string& error);
    bool OpenKeyboards(std::string& error);
    void WaitForHeldKeys(std::chrono::milliseconds limit);
    void Adopt(std::unique_ptr<EvdevDevice> device);
    void TryToTake(EvdevDevice& device, bool quiet);
    void ReadDevice(std::size_t index);
    void Remove(std::size_t index, int error);
    void Rescan();
    void Consider(const std::string& path);
    bool IsOpen(const std::string& path) const;
    bool Write(const std::vector<input_event>& events);
    void GiveEverythingBack();
    void End(const std::string& line);

    EvdevSourceSettings settings_;
    EvdevSyscalls& syscalls_;
    ChordKeySwitches& switches_;
    UinputDevice* passThrough_;
    EvdevSourceListener& listener_;
    ChordKeyCodes keys_{};
    std::unique_ptr<ChordKeyRouter> router_;
    std::vector<std::unique_ptr<EvdevDevice>> devices_;
    std::vector<int> watches_;
    std::vector<input_event> out_;
    bool ended_ = false;
    HeldKeysRegistration registration_{*this};
};

}  // namespace drev
