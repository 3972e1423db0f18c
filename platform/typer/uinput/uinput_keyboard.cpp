/*
 * Sets up a virtual keyboard through a UinputDevice and then paces what is written to it. Create
 * announces the capabilities, makes the device, sends the repeat times and waits until the desktop
 * should be reading. After that, Write sends frames through the pacer, and WriteKey builds
 * single-key frames on top of it, delaying modifiers by a running estimate of when earlier keys
 * arrive. The destructor lets written events drain before it removes the device.
 */
#include "platform/typer/uinput/uinput_keyboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace drev {
namespace {

// Ranges of Linux key codes, both ends included.
constexpr std::pair<int, int> StandardKeyRanges[] = {
    {KEY_ESC, KEY_KPDOT},          // 1-83: the main block, modifiers, F1-F10, the keypad
    {KEY_102ND, KEY_F12},          // the key left of Z on 105-key keyboards, F11, F12
    {KEY_KPENTER, KEY_RIGHTALT},   // keypad Enter, right Ctrl, keypad /, Print, AltGr
    {KEY_HOME, KEY_DELETE},        // the editing and arrow keys
    {KEY_PAUSE, KEY_PAUSE},
    {KEY_LEFTMETA, KEY_COMPOSE},   // both Meta keys and Menu
    {KEY_HELP, KEY_HELP},
    {KEY_F13, KEY_F24},
};

std::string SetupError(int failure) {
    return "cannot set up the virtual keyboard on " + std::string(UinputPath) + ": " + std::strerror(failure) +
           "; is this the kernel's uinput device ('sudo modprobe uinput')?";
}

}  // namespace

UinputKeyboardSetup UinputKeyboardSetup::Standard() {
    UinputKeyboardSetup setup;
    for (const auto& [first, last] : StandardKeyRanges)
        for (int code = first; code <= last; ++code) setup.keys.insert(code);
    return setup;
}

// Members are initialised in the order declared, so clock_ must stay ahead of pacer_, which is
// built from it. A clock passed in options is held by reference and must outlive the keyboard.
UinputKeyboard::UinputKeyboard(std::unique_ptr<UinputDevice> device, const UinputKeyboardSetup& setup,
                               const Options& options)
    : device_(std::move(device)),
      keys_(setup.keys),
      options_(options),
      clock_(options.clock != nullptr ? *options.clock : SteadyPacingClock()),
      pacer_(options.pacing, clock_) {}

std::shared_ptr<UinputKeyboard> UinputKeyboard::Create(std::unique_ptr<UinputDevice> device,
                                                       const UinputKeyboardSetup& setup, const Options& options,
                                                       std::string& error) {
    uinput_setup description{};
    description.id = setup.id;
    // Cuts a name that is too long for the kernel's fixed field and still terminates it.
    std::snprintf(description.name, sizeof description.name, "%s", setup.name.c_str());

    // The kernel accepts capabilities only before the device is created, so they all come ahead of
    // Create. Each step runs only while failure is 0, which keeps the first errno for the message.
    int failure = device->SetEventBit(EV_KEY);
    for (auto key = setup.keys.begin(); failure == 0 && key != setup.keys.end(); ++key)
        failure = device->SetKeyBit(*key);
    if (failure == 0 && !setup.miscCodes.empty()) failure = device->SetEventBit(EV_MSC);
    for (auto code = setup.miscCodes.begin(); failure == 0 && code != setup.miscCodes.end(); ++code)
        failure = device->SetMscBit(*code);
    if (failure == 0 && !setup.ledCodes.empty()) failure = device->SetEventBit(EV_LED);
    for (auto code = setup.ledCodes.begin(); failure == 0 && code != setup.ledCodes.end(); ++code)
        failure = device->SetLedBit(*code);
    if (failure == 0 && setup.repeat) failure = device->SetEventBit(EV_REP);
    if (failure == 0) failure = device->Setup(description);
    if (failure == 0) failure = device->Create();
    if (failure != 0) {
        error = SetupError(failure);
        return nullptr;
    }
    // From here the keyboard owns the device, so a later early return also destroys it through the
    // destructor.
    std::shared_ptr<UinputKeyboard> keyboard(new UinputKeyboard(std::move(device), setup, options));
    if (setup.repeat) {
        // The kernel takes the repeat times as EV_REP events once the device exists.
        input_event events[3]{};
        events[0].type = events[1].type = EV_REP;
        events[0].code = REP_DELAY;
        events[0].value = setup.repeat->delayMs;
        events[1].code = REP_PERIOD;
        events[1].value = setup.repeat->periodMs;
        events[2].type = EV_SYN;
        events[2].code = SYN_REPORT;
        // Goes to the device directly, past the pacer, and leaves written_ false: a failure here
        // is not followed by the drain wait.
        if (const int failed = keyboard->device_->Write(events, 3); failed != 0) {
            error = SetupError(failed);
            return nullptr;
        }
    }
    PacingClock& clock = keyboard->clock_;
    // Both waits count from this moment. With the defaults, the 500 ms settling is part of the
    // 5000 ms limit, leaving about 4500 ms for polling. An unknown event node skips the polling,
    // and running out of time is no error: the keyboard is returned all the same.
    const PacingClock::TimePoint made = clock.Now();
    clock.SleepUntil(made + options.settleAfterCreate);
    if (options.desktopHasTaken) {
        const std::string node = keyboard->device_->EventNode();
        while (!node.empty() && clock.Now() < made + options.takenWithin && !options.desktopHasTaken(node))
            clock.SleepUntil(clock.Now() + options.takenPoll);
    }
    return keyboard;
}

UinputKeyboard::~UinputKeyboard() {
    // A keyboard that never passed events through Write has nothing to drain and goes at once.
    if (written_) clock_.SleepUntil(clock_.Now() + options_.drainBeforeDestroy);
    device_->Destroy();
}

int UinputKeyboard::Write(const input_event* events, std::size_t count) {
    pacer_.Wait(count);
    written_ = true;
    return device_->Write(events, count);
}

int UinputKeyboard::WriteKey(int code, int value, bool modifier) {
    const Options::InputMethodPacing& pacing = options_.inputMethod;
    // With both times zero, no modifier waits and roundTrip is never called, even if one is set.
    const bool paced = pacing.perEvent.count() > 0 || pacing.settle.count() > 0;
    if (paced && modifier && lastKeyArrives_ > clock_.Now()) {
        if (pacing.roundTrip) {
            pacing.roundTrip();
            // The settle time counts from the end of the first round trip, so a slow one can push
            // the wait past the estimate in lastKeyArrives_.
            clock_.SleepUntil(std::max(lastKeyArrives_, clock_.Now() + pacing.settle));
            pacing.roundTrip();
            // Cleared so that further modifiers, with no other key between, do not repeat the
            // round trips.
            lastKeyArrives_ = {};
        } else {
            clock_.SleepUntil(lastKeyArrives_);
        }
    }
    input_event events[2]{};
    events[0].type = EV_KEY;
    events[0].code = static_cast<__u16>(code);
    events[0].value = value;
    events[1].type = EV_SYN;
    events[1].code = SYN_REPORT;
    const int failure = Write(events, 2);
    if (paced) {
        // Events queue up in the estimate. With perEvent 1 ms and settle 5 ms, two keys written at
        // 0 ms are done at 1 and 2 ms, and the second arrives at 7 ms; a modifier at 3 ms then
        // waits until 7. Modifiers add to the queue too, but do not move lastKeyArrives_.
        inputMethodDone_ = std::max(inputMethodDone_, clock_.Now()) + pacing.perEvent;
        if (!modifier) lastKeyArrives_ = inputMethodDone_ + pacing.settle;
    }
    return failure;
}

}  // namespace drev
