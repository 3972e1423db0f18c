// An evdev chord source over scripted devices, with what it does recorded:
// the switches it closes, what reaches the desktop, its notices.
#pragma once

#include "evdev_chord_source.h"
#include "scripted_evdev.h"

#include <libevdev/libevdev.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace drev::testing {

inline constexpr const char* Keyboard1 = "/dev/input/event3";
inline constexpr const char* Keyboard2 = "/dev/input/event7";
inline constexpr const char* PadPath = "/dev/input/by-id/usb-Scripted_pad-event-joystick";

struct RecordedSwitches final : ChordKeySwitches {
    std::array<bool, 6> down{};
    std::vector<std::string> changes;  // "A down", "A up"...
    void SetChordKey(int key, bool closed) override {
        down[static_cast<std::size_t>(key - 1)] = closed;
        changes.push_back(std::string(1, static_cast<char>('A' + key - 1)) + (closed ? " down" : " up"));
    }
};

struct RecordedListener final : EvdevSourceListener {
    std::vector<bool> modes;
    std::vector<std::string> notices;
    std::string ended;
    void ChordModeChanged(bool on) override { modes.push_back(on); }
    void Notice(const std::string& line) override { notices.push_back(line); }
    void Ended(const std::string& line) override { ended = line; }
};

// "KEY_A 1", "MSC_SCAN 458756", "SYN_REPORT 0".
inline std::string EventText(const input_event& event) {
    const char* name = libevdev_event_code_get_name(event.type, event.code);
    return (name != nullptr ? std::string(name) : std::to_string(event.type) + ":" + std::to_string(event.code)) +
           " " + std::to_string(event.value);
}

// Events as text, frames ending in "|".
inline std::string EventsText(const std::vector<input_event>& events) {
    std::string text;
    for (const input_event& event : events) {
        if (event.type == EV_SYN && event.code == SYN_REPORT) {
            text += "|";
            continue;
        }
        if (!text.empty() && text.back() != '|') text += ", ";
        else if (!text.empty()) text += " ";
        text += EventText(event);
    }
    return text;
}

struct SourceRig {
    ScriptedEvdev kernel;
    ScriptedUinput uinput{kernel.desktop};
    RecordedSwitches switches;
    RecordedListener listener;
    std::unique_ptr<EvdevChordSource> source;

    static EvdevSourceSettings Keyboards() {
        EvdevSourceSettings settings;
        settings.use = EvdevUse::Keyboard;
        settings.toggleKey = KEY_SCROLLLOCK;
        settings.startWait = std::chrono::milliseconds(0);
        return settings;
    }
    static EvdevSourceSettings Pad(std::optional<ChordKeyCodes> keys = std::nullopt) {
        EvdevSourceSettings settings;
        settings.use = EvdevUse::ChordPad;
        settings.padPath = PadPath;
        settings.padKeys = keys;
        settings.startWait = std::chrono::milliseconds(0);
        return settings;
    }

    // Starts the source: the error line, empty when it started.
    std::string Start(const EvdevSourceSettings& settings) {
        source = std::make_unique<EvdevChordSource>(
            settings, kernel, switches, settings.use == EvdevUse::Keyboard ? &uinput : nullptr, listener);
        std::string error;
        if (!source->Start(error)) source.reset();
        return error;
    }

    // Runs the source on everything that is ready, as the event loop would.
    void Deliver() {
        for (int round = 0; round < 100 && source; ++round) {
            bool any = false;
            for (int fd : source->Descriptors()) {
                pollfd entry{fd, POLLIN, 0};
                const bool ready = fd == kernel.WatchFd() ? kernel.WatchReady() : kernel.Poll(&entry, 1, 0) > 0;
                if (!ready) continue;
                source->OnReadable(fd);
                any = true;
                break;  // the descriptors may have changed
            }
            if (!any) return;
        }
    }

    void Send(const char* path, std::vector<input_event> frame) {
        kernel.Send(path, std::move(frame));
        Deliver();
    }
    void Press(const char* path, int code) { Send(path, {Event(EV_KEY, code, 1)}); }
    void Release(const char* path, int code) { Send(path, {Event(EV_KEY, code, 0)}); }
    void Tap(const char* path, int code) {
        Press(path, code);
        Release(path, code);
    }

    std::string Written() const { return EventsText(uinput.written); }
    std::string Switches() const {
        std::string text;
        for (const std::string& change : switches.changes) text += (text.empty() ? "" : ", ") + change;
        return text;
    }
};

}  // namespace drev::testing
