// An evdev chord source over scripted devices, with what it does recorded:
// the switches it closes, what reaches the desktop, its notices.
#pragma once

#include "platform/source/evdev/evdev_chord_source.h"
#include "tests/evdev/scripted_evdev.h"

#include <libevdev/libevdev.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace drev::testing {

// Plays scripted input devices to an evdev chord source and keeps what comes out as text that
// tests can compare. A frame sent to a path goes to the scripted kernel, then the source is served
// until no watched descriptor is ready. The results show up in three places: the wiring's
// switches, the frames written to the scripted uinput, and the recorded events. Start must come
// first, since without a source Deliver does nothing.
inline constexpr const char* Keyboard1 = "/dev/input/event3";
inline constexpr const char* Keyboard2 = "/dev/input/event7";
inline constexpr const char* PadPath = "/dev/input/by-id/usb-Scripted_pad-event-joystick";

// The keys the source holds on the wiring, as they change, in order: "A
// down", "A up"... (a key let go may stay closed for the next scan).
struct RecordedSwitches {
    explicit RecordedSwitches(SimulatedKeyboardPort& switches) : wiring(switches) {
        wiring.SetChangeListener([this] {
            for (int key = 1; key <= 6; ++key) {
                const bool closed = this->wiring.KeyHeld(key);
                if (closed == down[static_cast<std::size_t>(key - 1)]) continue;
                down[static_cast<std::size_t>(key - 1)] = closed;
                changes.push_back(std::string(1, static_cast<char>('A' + key - 1)) + (closed ? " down" : " up"));
            }
        });
    }
    SimulatedKeyboardPort& wiring;
    std::array<bool, 6> down{};
    std::vector<std::string> changes;
};

// What the source tells the program, and the descriptors it asks to be
// watched.
struct RecordedEvents final : SourceEvents {
    std::vector<int> watched;
    std::vector<bool> modes;
    std::vector<std::string> notices;
    std::string failed;
    void WatchFd(int fd) override { watched.push_back(fd); }
    void UnwatchFd(int fd) override { std::erase(watched, fd); }
    void ChordModeChanged(bool on) override { modes.push_back(on); }
    void Notice(const std::string& line) override { notices.push_back(line); }
    void Failed(const std::string& line) override { failed = line; }
};

// "KEY_A 1", "MSC_SCAN 458756", "SYN_REPORT 0".
inline std::string EventText(const input_event& event) {
    // The library returns null for a code it has no name for. The text then falls back to numbers,
    // so type 4 with code 99 and value 1 reads "4:99 1".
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
        // A press and a release in two frames read "KEY_A 1| KEY_A 0|": a comma parts events
        // within a frame, a space follows a closed frame, and nothing leads the text.
        if (!text.empty() && text.back() != '|') text += ", ";
        else if (!text.empty()) text += " ";
        text += EventText(event);
    }
    return text;
}

struct SourceRig {
    ScriptedEvdev kernel;
    ScriptedUinput uinput{kernel.desktop};
    SimulatedKeyboardPort wiring;
    RecordedSwitches switches{wiring};
    RecordedEvents events;
    std::vector<std::string>& notices = events.notices;
    std::unique_ptr<EvdevChordSource> source;

    static EvdevSourceSettings Keyboards() {
        EvdevSourceSettings settings;
        settings.use = EvdevUse::Keyboard;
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

    // Opens and starts the source: the error line, empty when it started.
    std::string Start(const EvdevSourceSettings& settings) {
        std::string error;
        source = EvdevChordSource::Open(settings, kernel, wiring, error);
        if (!source) return error;
        if (settings.use == EvdevUse::Keyboard)
            source->PassThrough([this](const input_event* frame, std::size_t count) {
                return uinput.Write(frame, count);
            });
        if (settings.use == EvdevUse::Keyboard)
            source->FollowLights(ScriptedUinput::Fd, [this](input_event* feedback, int capacity) {
                return uinput.ReadFeedback(feedback, capacity);
            });
        source->Start(events);
        return error;
    }

    // Serves the source on every watched descriptor that is ready, as the
    // event loop would.
    void Deliver() {
        for (int round = 0; round < 100 && source; ++round) {
            bool any = false;
            for (int fd : events.watched) {
                pollfd entry{fd, POLLIN, 0};
                const bool ready = fd == kernel.WatchFd()        ? kernel.WatchReady()
                                   : fd == ScriptedUinput::Fd ? !uinput.feedback.empty()
                                                              : kernel.Poll(&entry, 1, 0) > 0;
                if (!ready) continue;
                source->Service(fd);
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
