// Chord keys from Linux input devices, read directly (evdev): a chord pad
// named on the command line (--port evdev:DEVICE), or every PC keyboard
// (--port keyboard:evdev), for Wayland and the console. The devices are
// taken for the program alone (EVIOCGRAB); their chord keys close the
// wiring's switches, and a keyboard's other events go on through the
// program's virtual keyboard (frame_filter.h).
//
// Safety:
//  - A device is taken only while none of its keys is down. At start-up the
//    source waits a little for held keys (the Enter that started the
//    program) to go up; later it takes a device in the first moment its
//    keys are all up.
//  - When a device goes away (unplugged; suspend and resume end every read
//    with ENODEV), its chord keys open their switches and every key it
//    held on the virtual keyboard goes up there. Keyboards plugged in later
//    are taken too, and a chord pad that comes back is taken again.
//  - ReleaseHeldKeys (on exit, a signal, an error) and the destructor
//    release every key held on the virtual keyboard and give every device
//    back.
//  - Backspace+Escape+Enter held together on a taken device does the same
//    and ends the program, for the day something goes wrong while the
//    keyboard is taken; the second and third of them never reach the
//    desktop then (emergency_hold.h).
//  - Virtual keyboards (this program's own, other remappers', remote
//    desktops') are never taken as PC keyboards, so nothing typed on one
//    can come back as a chord or go round between two such programs; a
//    chord pad may be one, but never this program's own. The start-up line
//    names the keyboards left alone.
#pragma once

#include "platform/source/chord_key_source.h"
#include "platform/source/evdev/emergency_hold.h"
#include "platform/source/evdev/device/evdev_device.h"
#include "platform/source/evdev/frame_filter.h"
#include "platform/process/key_release_guard.h"
#include "platform/source/modifier_keys.h"
#include "platform/port/simulated/simulated_port.h"

#include <array>
#include <bitset>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace drev {

struct EvdevSourceSettings {
    EvdevUse use = EvdevUse::Keyboard;
    std::string padPath;                  // the chord pad (ChordPad only)
    std::optional<ChordKeyCodes> padKeys; // --keys; otherwise the pad's first six
    ToggleKey toggleKey = DefaultToggleKey;     // Keyboard only
    ModifierKeys modifiers = ModifierKeys::Standard();  // Keyboard only: the session keymap's
    std::chrono::milliseconds startWait{3000};  // for keys held at start-up
};

class EvdevChordSource final : public ChordKeySource, public KeyHolder {
public:
    // Writes whole frames to the virtual keyboard: 0 or the errno value.
    using FrameWriter = std::function<int(const input_event* events, std::size_t count)>;

    // Opens and takes the devices, before any window. Null and one line
    // (the device, the reason and the fix) when they cannot be had.
    static std::unique_ptr<EvdevChordSource> Open(EvdevSourceSettings settings, EvdevSyscalls& syscalls,
                                                  SimulatedKeyboardPort& wiring, std::string& error);

    // PC keyboards: where their other events go, before Start (the virtual
    // keyboard, on which the chords are typed too).
    void PassThrough(FrameWriter writer) { passThrough_ = std::move(writer); }
    // PC keyboards: the virtual keyboard's descriptor on which the
    // desktop's lights come (EV_LED), and how to read them, before Start.
    // They are shown on the keyboards taken, but for Scroll Lock, which is
    // lit while chord keys are on.
    using FeedbackReader = std::function<int(input_event* events, int capacity)>;
    void FollowLights(int fd, FeedbackReader read) {
        lightsFd_ = fd;
        readLights_ = std::move(read);
    }
    // The keys of the keyboards taken, for the virtual keyboard to announce.
    std::vector<int> KeysTaken() const;
    ~EvdevChordSource() override;  // gives everything back
    EvdevChordSource(const EvdevChordSource&) = delete;
    EvdevChordSource& operator=(const EvdevChordSource&) = delete;

    void Start(SourceEvents& events) override;
    void Service(int fd) override;
    void Stop() override;
    // Every device and key given back while paused; the devices are still
    // read (and what they send dropped: the desktop has it), and taken
    // again on Resume, each once none of its keys is down. Pauses nest (a
    // stop while another session is in front): the last Resume takes.
    void Pause() override;
    void Resume() override;
    std::string Where() const override;
    bool ChordModeOn() const override { return filter_->ChordModeOn(); }
    // PC keyboards: as the toggle key does (Scroll Lock lit while on); false
    // for a chord pad, which has no toggle key.
    bool SetChordModeOn(bool on) override;

    // The chord keys A to F: the pad's, or F D S J K L.
    const ChordKeyCodes& ChordKeys() const { return keys_; }

    void ReleaseHeldKeys() noexcept override;

private:
    EvdevChordSource(EvdevSourceSettings settings, EvdevSyscalls& syscalls, SimulatedKeyboardPort& wiring);
    void Notice(const std::string& line);
    bool OpenPad(std::string& error);
    bool OpenKeyboards(std::string& error);
    void WaitForHeldKeys(std::chrono::milliseconds limit);
    void ReadDevice(EvdevDevice& device);
    void Adopt(std::unique_ptr<EvdevDevice> device);
    void TryToTake(EvdevDevice& device, bool tell = true);
    void Drop(const EvdevDevice& device);
    void Lost(EvdevDevice& device, int error);
    void Rescan();
    void Consider(const std::string& path);
    bool Write(const std::vector<input_event>& events);
    void GiveEverythingBack() noexcept;
    void ChordModeSwitched(bool on);
    void ReadLights();
    void ShowLights();
    void ShowLights(EvdevDevice& device, bool chordLight) noexcept;
    void End(const std::string& line);

    EvdevSourceSettings settings_;
    EvdevSyscalls& syscalls_;
    SimulatedKeyboardPort& wiring_;
    FrameWriter passThrough_;
    SourceEvents* events_ = nullptr;
    ChordKeyCodes keys_{};
    std::unique_ptr<FrameFilter> filter_;
    std::vector<std::unique_ptr<EvdevDevice>> devices_;
    std::vector<int> watches_;
    std::vector<std::string> leftAlone_;  // keyboards not taken at start-up, and why
    std::vector<input_event> out_;
    bool ended_ = false;
    int pauses_ = 0;  // Pause calls not yet resumed
    int lightsFd_ = -1;
    FeedbackReader readLights_;
    std::bitset<LED_CNT> desktopLights_;
    HeldKeysRegistration registration_{*this};
};

}  // namespace drev
