// The program's virtual keyboard on /dev/uinput: what it announces to the
// kernel, and the paced, ordered writing of its events.
//
// One UinputKeyboard can have several writers, all on one thread: the
// uinput typer (uinput_typer.h) and, say, a writer that passes the events
// of a grabbed keyboard through. Each writes whole frames (events ending
// in SYN_REPORT); frames go out in the order written, through one pacer
// (event_pacer.h), so no writer can overflow a reader's buffer for the
// others. Share it as a std::shared_ptr; the last owner removes the device.
//
// How a caller builds one:
//   UinputKeyboardSetup setup = UinputKeyboardSetup::Standard();
//   setup.AddKeys(layout's keys);            // what the typer needs
//   setup.AddKeys(grabbed keyboard's keys);  // what a pass-through needs
//   setup.repeat = RepeatSettings{250, 33};  // the grabbed keyboard's repeat
//   auto keyboard = UinputKeyboard::Create(std::move(device), setup, {}, error);
#pragma once

#include "platform/typer/uinput/virtual_keyboard_name.h"
#include "platform/typer/event_pacer.h"
#include "platform/typer/uinput/uinput_device.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace drev {

// The kernel's auto-repeat of held keys (EV_REP).
struct RepeatSettings {
    int delayMs = 250;
    int periodMs = 33;
    friend bool operator==(const RepeatSettings&, const RepeatSettings&) = default;
};

struct UinputKeyboardSetup {
    std::string name = VirtualKeyboardName;
    input_id id{BUS_VIRTUAL, 0, 0, 1};
    std::set<int> keys;                    // EV_KEY codes announced
    std::set<int> miscCodes;               // EV_MSC codes announced (MSC_SCAN: scan codes passed through)
    std::set<int> ledCodes;                // EV_LED codes announced: lights the desktop sets
    std::optional<RepeatSettings> repeat;  // none: no EV_REP, the kernel repeats nothing

    // The keys of a full PC keyboard (Escape to the keypad, the twelve
    // function keys and F13 to F24, the editing and arrow keys, both Ctrl,
    // Alt and Meta keys, Menu, Pause, Help), no power or media keys. udev
    // calls a device a keyboard only if it has keys 1 to 31 (Escape, the
    // digits, Q to S), and desktops take keys only from keyboards.
    static UinputKeyboardSetup Standard();

    template <typename Keys>
    void AddKeys(const Keys& codes) { keys.insert(std::begin(codes), std::end(codes)); }
};

class UinputKeyboard {
public:
    struct Options {
        EventPacer::Limits pacing;
        // A new keyboard is only read once the desktop has noticed it, and
        // events still queued when it goes away are lost (the kernel drops
        // what its readers have not read yet): a compositor busy for more
        // than 100 ms lost whole lines (KWin under an emulated CPU, 16 of 16
        // lines at 100 ms, none at 500 ms). It costs only the time to exit.
        std::chrono::milliseconds settleAfterCreate{500};
        std::chrono::milliseconds drainBeforeDestroy{500};
        // Where the desktop tells which devices it has taken
        // (kwin_input_devices.h), the keyboard also waits until it is
        // among them, asking every `takenPoll`, at most `takenWithin`
        // after it was made.
        std::function<bool(const std::string& eventNode)> desktopHasTaken;
        std::chrono::milliseconds takenPoll{20};
        std::chrono::milliseconds takenWithin{5000};
        PacingClock* clock = nullptr;  // nullptr: the steady clock
        // An input method that answers each key some time after the
        // compositor has taken it (IBus in GNOME Shell) has the key go to
        // the application then, with the modifiers in effect then, while a
        // modifier's change takes effect at once. The input method takes
        // the key events in turn, `perEvent` apiece, and the application
        // has a key `settle` after that: a modifier's event written with
        // WriteKey waits until the last other key has arrived so, and
        // every other event goes at once. Where the compositor offers a
        // `roundTrip` (shell_round_trip.h), the wait is one round trip
        // (the keys are with the input method), then as above but at least
        // `settle` more (it has answered), and another round trip (its
        // answers are handed on).
        struct InputMethodPacing {
            std::chrono::microseconds perEvent{0};
            std::chrono::microseconds settle{0};
            std::function<void()> roundTrip;
        };
        InputMethodPacing inputMethod;
    };

    // Announces the setup, creates the device and waits for it to settle.
    // nullptr and a one-line message when the kernel refuses.
    static std::shared_ptr<UinputKeyboard> Create(std::unique_ptr<UinputDevice> device,
                                                  const UinputKeyboardSetup& setup, const Options& options,
                                                  std::string& error);

    // Waits until the last events can have been read, then removes the device.
    ~UinputKeyboard();
    UinputKeyboard(const UinputKeyboard&) = delete;
    UinputKeyboard& operator=(const UinputKeyboard&) = delete;

    // Writes whole frames, paced. Returns 0 or the errno value.
    int Write(const input_event* events, std::size_t count);
    // One key event and the SYN_REPORT that ends its frame, paced for an
    // input method (Options::inputMethod); `modifier`: a modifier key's.
    int WriteKey(int code, int value, bool modifier = false);

    bool Announces(int code) const { return keys_.count(code) != 0; }

    // The lights the desktop sets on the keyboard (EV_LED): a descriptor
    // readable then, -1 when the device tells nothing; and the events.
    int FeedbackFd() const { return device_->FeedbackFd(); }
    int ReadFeedback(input_event* events, int capacity) { return device_->ReadFeedback(events, capacity); }

private:
    UinputKeyboard(std::unique_ptr<UinputDevice> device, const UinputKeyboardSetup& setup, const Options& options);

    std::unique_ptr<UinputDevice> device_;
    std::set<int> keys_;
    Options options_;
    PacingClock& clock_;
    EventPacer pacer_;
    bool written_ = false;
    // When the input method will have taken every event written so far,
    // and when the last key that is no modifier will have reached the
    // application.
    PacingClock::TimePoint inputMethodDone_{};
    PacingClock::TimePoint lastKeyArrives_{};
};

}  // namespace drev
