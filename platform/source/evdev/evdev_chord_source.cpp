/*
 * Grabs input devices, turns their frames into chord switches through a filter, and writes what
 * the filter lets through to the virtual keyboard. Open picks the devices and builds the filter,
 * Start hands the descriptors to the event loop, and Service sends each readable one to the
 * rescan, the lights or the device's frames. A device with keys down stays in devices_ untaken and
 * is tried again after later reads. Failure, emergency exit, pause, stop and destruction all go
 * through GiveEverythingBack, and once ended_ is set no further input is handled.
 */
#include "platform/source/evdev/evdev_chord_source.h"

#include "platform/source/evdev/device/evdev_capabilities.h"

#include <algorithm>
#include <cstring>

namespace drev {

namespace {

using Clock = std::chrono::steady_clock;

// "/dev/input/by-id/pad" gives "/dev/input/by-id", "/pad" gives "/", and a bare "pad" gives ".".
std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Named(const EvdevDevice& device) {
    return device.Path() + " " + DeviceIdentity(device.Description());
}

// Looks at the device's own key state, not at the filtered output, so the combination counts even
// though its later presses were held back.
bool EmergencyHeld(const EvdevDevice& device) {
    return std::all_of(EmergencyKeys.begin(), EmergencyKeys.end(),
                       [&device](int code) { return device.KeysDown()[static_cast<std::size_t>(code)]; });
}

}  // namespace

std::unique_ptr<EvdevChordSource> EvdevChordSource::Open(EvdevSourceSettings settings, EvdevSyscalls& syscalls,
                                                         SimulatedKeyboardPort& wiring, std::string& error) {
    std::unique_ptr<EvdevChordSource> source(new EvdevChordSource(std::move(settings), syscalls, wiring));
    const bool pad = source->settings_.use == EvdevUse::ChordPad;
    if (!(pad ? source->OpenPad(error) : source->OpenKeyboards(error))) return nullptr;
    // Hot-plugging: event devices appear in /dev/input, a pad's name
    // (a link in /dev/input/by-id, say) in its own directory.
    std::vector<std::string> directories{InputDirectory};
    // A pad named directly in /dev/input needs no second watch on the same directory.
    if (pad && DirectoryOf(source->settings_.padPath) != InputDirectory)
        directories.push_back(DirectoryOf(source->settings_.padPath));
    // A watch that cannot be set up is no error: the source then works with the devices it has,
    // without hot-plugging.
    for (const std::string& directory : directories)
        if (const int watch = syscalls.WatchDirectory(directory); watch >= 0) source->watches_.push_back(watch);
    return source;
}

EvdevChordSource::EvdevChordSource(EvdevSourceSettings settings, EvdevSyscalls& syscalls,
                                   SimulatedKeyboardPort& wiring)
    : settings_(std::move(settings)), syscalls_(syscalls), wiring_(wiring) {}

// Devices come and go only once started, so there is always someone to tell.
void EvdevChordSource::Notice(const std::string& line) {
    // events_ is null before Start and again after Stop, and lines are dropped then.
    if (events_ != nullptr) events_->Notice(line);
}

// Reports nothing: the events given to Start may be gone by now.
EvdevChordSource::~EvdevChordSource() {
    // Must come before the devices are cleared, since restoring lights and letting go need them
    // still open.
    GiveEverythingBack();
    devices_.clear();
    for (int watch : watches_) syscalls_.Close(watch);
}

bool EvdevChordSource::OpenPad(std::string& error) {
    std::unique_ptr<EvdevDevice> pad = EvdevDevice::Open(settings_.padPath, EvdevUse::ChordPad, syscalls_, error);
    if (!pad) return false;
    const libevdev* description = pad->Description();
    if (IsOwnVirtualKeyboard(description)) {
        error = OwnDeviceError(pad->Path());
        return false;
    }
    if (settings_.padKeys) {
        // Zero means no key is missing; otherwise the value is the code of the key to name in the
        // error.
        if (const int missing = FirstMissingKey(description, *settings_.padKeys); missing != 0) {
            error = MissingKeyError(pad->Path(), DeviceIdentity(description), missing, KeysOf(description));
            return false;
        }
        keys_ = *settings_.padKeys;
    } else if (const auto first = FirstSixKeys(description)) {
        keys_ = *first;
    } else {
        error = TooFewKeysError(pad->Path(), DeviceIdentity(description), KeysOf(description));
        return false;
    }
    // The filter is built from keys_, so the keys must be settled by now.
    filter_ = std::make_unique<ChordPadFilter>(wiring_, keys_);
    // WaitForHeldKeys walks devices_, so the pad has to be in there before the wait.
    devices_.push_back(std::move(pad));
    WaitForHeldKeys(settings_.startWait);
    EvdevDevice& device = *devices_.front();
    // The wait reports no outcome, so Take is asked once more. This counts on Take answering Taken
    // for a device already taken. Unlike a keyboard, a pad with a key still down fails the
    // opening.
    const EvdevDevice::TakeResult result = device.Take(error);
    if (result == EvdevDevice::TakeResult::KeysDown) error = KeysHeldError(device.Path());
    return result == EvdevDevice::TakeResult::Taken;
}

bool EvdevChordSource::OpenKeyboards(std::string& error) {
    // The six chord keys; the Braille keys beside them are the PC keyboard's
    // own (the router's), so the places after the six name no key.
    keys_ = {};
    for (std::size_t i = 0; i < PcChordKeys.size(); ++i) keys_[i] = static_cast<int>(PcChordKeys[i].evdevCode);
    filter_ = std::make_unique<PcKeyboardFilter>(wiring_, settings_.toggleKey.evdevCode, settings_.modifiers);
    int listError = 0;
    const std::vector<std::string> paths = syscalls_.ListDevices(listError);
    if (listError != 0) {
        error = EvdevError(EvdevStep::List, EvdevUse::Keyboard, InputDirectory, listError);
        return false;
    }
    // When no keyboard can be taken, the most telling reason is said: a
    // keyboard that another program holds, else a device that may not be
    // opened (the keyboards are among them), else that there is none.
    std::string openFailure;
    for (const std::string& path : paths) {
        std::string failure;
        std::unique_ptr<EvdevDevice> device = EvdevDevice::Open(path, EvdevUse::Keyboard, syscalls_, failure);
        if (!device) {
            // Only the first failure is kept, as one line is all the caller gets.
            if (openFailure.empty()) openFailure = failure;
        } else {
            // Only a chord keyboard is moved into devices_; in the other cases the device is
            // destroyed at the end of this round.
            switch (KindOfKeyboard(device->Description(), syscalls_.MadeBySoftware(path))) {
            case KeyboardKind::ChordKeyboard: devices_.push_back(std::move(device)); break;
            case KeyboardKind::NoChordKeys: break;
            case KeyboardKind::Pointer: leftAlone_.push_back(Named(*device) + " (also a pointer)"); break;
            case KeyboardKind::Virtual: leftAlone_.push_back(Named(*device) + " (a virtual keyboard)"); break;
            }
        }
    }
    WaitForHeldKeys(settings_.startWait);
    // Those that still have a key down are taken once it goes up.
    std::string grabFailure;
    // The index moves on only when nothing was erased. If the second of three devices fails, the
    // third slides into place 1 and is tried next.
    for (std::size_t i = 0; i < devices_.size();) {
        std::string failure;
        if (devices_[i]->Take(failure) == EvdevDevice::TakeResult::Failed) {
            if (grabFailure.empty()) grabFailure = failure;
            devices_.erase(devices_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // Devices with keys still down count here too, so opening can succeed before a single keyboard
    // is taken.
    if (!devices_.empty()) return true;
    error = !grabFailure.empty() ? grabFailure : !openFailure.empty() ? openFailure : NoKeyboardError();
    return false;
}

// Each round tries to take every device, then sleeps until one of those with keys down sends
// something. Failures are ignored here, because both callers ask Take again and get the reason
// then.
void EvdevChordSource::WaitForHeldKeys(std::chrono::milliseconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    for (;;) {
        std::vector<pollfd> waiting;
        for (const auto& device : devices_) {
            std::string failure;
            if (device->Take(failure) == EvdevDevice::TakeResult::KeysDown)
                waiting.push_back(pollfd{device->Fd(), POLLIN, 0});
        }
        // The time left is worked out anew each round, so events do not stretch the limit: with
        // 3000 ms and a first wake-up after 1200, the next poll gets at most 1800.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (waiting.empty() || left.count() <= 0) return;
        const int ready = syscalls_.Poll(waiting.data(), static_cast<int>(waiting.size()),
                                         static_cast<int>(left.count()));
        // On a timeout or a poll error the wait just ends; the caller decides what becomes of
        // devices still held.
        if (ready <= 0) return;
        // The frames are read only to bring the device's key state up to date, so that the next
        // Take can see the key go up. Their content is thrown away.
        for (const pollfd& entry : waiting)
            if (entry.revents != 0)
                for (const auto& device : devices_)
                    if (device->Fd() == entry.fd) device->ReadFrames([](EventFrame) {});
    }
}

std::vector<int> EvdevChordSource::KeysTaken() const {
    std::vector<int> keys;
    for (const auto& device : devices_)
        for (int code : KeysOf(device->Description())) keys.push_back(code);
    // Sorting comes first because std::unique removes only neighbouring duplicates: 30, 31 and 30,
    // 48 from two keyboards become 30, 31, 48.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

void EvdevChordSource::Start(SourceEvents& events) {
    events_ = &events;
    for (int watch : watches_) events.WatchFd(watch);
    for (const auto& device : devices_) events.WatchFd(device->Fd());
    if (lightsFd_ >= 0) events.WatchFd(lightsFd_);
    // Devices taken during Open get their lights written here for the first time.
    ShowLights();
}

std::string EvdevChordSource::Where() const {
    std::string devices;
    bool emergencyKeys = false;
    for (const auto& device : devices_) {
        const libevdev* description = device->Description();
        devices += (devices.empty() ? "" : ", ") + device->Path() + " \"" + libevdev_get_name(description) + "\"";
        // All three keys must be on one device, as the hold is judged per device; Escape on one
        // keyboard and Enter on another do not make the exit available.
        emergencyKeys |= std::all_of(EmergencyKeys.begin(), EmergencyKeys.end(), [description](int code) {
            return libevdev_has_event_code(description, EV_KEY, static_cast<unsigned>(code)) != 0;
        });
    }
    const std::string emergency =
        emergencyKeys ? "; emergency exit " + std::string(EmergencyKeysText) + " held together" : "";
    if (settings_.use == EvdevUse::ChordPad) {
        const std::string braille = BrailleKeyNames(keys_);
        return "the chord pad " + devices + ", keys " + KeyNames(keys_) + " as A to F" +
               (braille.empty() ? "" : ", " + braille + " in Braille mode with a table") + emergency;
    }
    std::string leftAlone;
    for (const std::string& device : leftAlone_) leftAlone += (leftAlone.empty() ? "" : ", ") + device;
    if (!leftAlone.empty()) leftAlone = "; left alone: " + leftAlone;
    return "every keyboard in /dev/input, now " + devices + leftAlone + emergency;
}

void EvdevChordSource::Service(int fd) {
    if (ended_) return;
    if (std::find(watches_.begin(), watches_.end(), fd) != watches_.end()) {
        // The call is needed even though its result is unused: it empties the descriptor, which
        // would otherwise stay readable and wake the loop again.
        syscalls_.ChangedNames(fd);  // which names changed matters less than what is there now
        return Rescan();
    }
    if (fd == lightsFd_) return ReadLights();
    // Returns straight after ReadDevice, which may drop the device and so invalidate this loop's
    // iterators.
    for (const auto& device : devices_)
        if (device->Fd() == fd) return ReadDevice(*device);
}

void EvdevChordSource::ReadDevice(EvdevDevice& device) {
    const int error = device.ReadFrames([this, &device](EventFrame frame) {
        // One read can deliver several frames, and an earlier one may have ended the source; the
        // rest must not reach the virtual keyboard.
        if (ended_) return;
        out_.clear();
        // The toggle key is handled inside the filter, so a switch shows only by comparing the
        // mode before and after.
        const bool wasOn = filter_->ChordModeOn();
        filter_->Filter(device.Fd(), frame, out_);
        if (!Write(out_)) return;
        if (filter_->ChordModeOn() != wasOn) ChordModeSwitched(!wasOn);
        if (EmergencyHeld(device))
            End("emergency exit " + std::string(EmergencyKeysText) + ": every device and every key given back");
    });
    if (ended_) return;
    if (error != 0) return Lost(device, error);
    // This is where a device that had keys down gets its next chance. While paused it is left to
    // Resume.
    if (!device.Taken() && pauses_ == 0) TryToTake(device);
}

void EvdevChordSource::Adopt(std::unique_ptr<EvdevDevice> device) {
    // Watched even before it is taken: a device with keys down can be taken only after its later
    // events have been read.
    if (events_ != nullptr) events_->WatchFd(device->Fd());
    devices_.push_back(std::move(device));
}

// `device` must be an element of devices_. It is destroyed here, so no caller may touch the
// reference afterwards; its descriptor is unwatched first, while it can still be asked for.
void EvdevChordSource::Drop(const EvdevDevice& device) {
    if (events_ != nullptr) events_->UnwatchFd(device.Fd());
    devices_.erase(std::find_if(devices_.begin(), devices_.end(),
                                [&device](const auto& held) { return held.get() == &device; }));
}

// May destroy `device` when taking fails, so callers make this their last use of it. With `tell`
// false only success goes unmentioned; a failure is still reported.
void EvdevChordSource::TryToTake(EvdevDevice& device, bool tell) {
    std::string failure;
    switch (device.Take(failure)) {
    case EvdevDevice::TakeResult::Taken:
        // Only after a successful Take, since ShowLights skips devices that are not taken.
        ShowLights(device, true);
        return tell ? Notice("took " + Named(device)) : void();
    case EvdevDevice::TakeResult::KeysDown: return;  // again at its next event
    case EvdevDevice::TakeResult::Failed:
        Notice(failure);
        return Drop(device);
    }
}

void EvdevChordSource::Lost(EvdevDevice& device, int error) {
    out_.clear();
    // The filter knows devices by descriptor number, which the system may hand to the next device
    // opened. Its state has to go, and its releases be written, before Drop.
    filter_->Forget(device.Fd(), out_);
    if (!Write(out_)) return;
    Notice(EvdevError(EvdevStep::Read, settings_.use, device.Path(), error));
    Drop(device);
    Rescan();  // it may be back under another name already
}

void EvdevChordSource::Rescan() {
    if (settings_.use == EvdevUse::ChordPad) return Consider(settings_.padPath);
    int listError = 0;
    for (const std::string& path : syscalls_.ListDevices(listError)) Consider(path);
}

void EvdevChordSource::Consider(const std::string& path) {
    // Makes repeated rescans harmless: a path already in use is not opened twice.
    if (ended_ || std::any_of(devices_.begin(), devices_.end(),
                              [&path](const auto& device) { return device->Path() == path; }))
        return;
    std::string failure;  // a node that has just appeared may not be ours to open yet
    std::unique_ptr<EvdevDevice> device = EvdevDevice::Open(path, settings_.use, syscalls_, failure);
    // Silent, because a change of permissions makes the watch readable again and leads back here.
    if (!device) return;
    const libevdev* description = device->Description();
    if (settings_.use == EvdevUse::Keyboard &&
        KindOfKeyboard(description, syscalls_.MadeBySoftware(path)) != KeyboardKind::ChordKeyboard)
        return;
    if (settings_.use == EvdevUse::ChordPad) {
        if (IsOwnVirtualKeyboard(description)) return Notice(OwnDeviceError(path));
        // A returning pad is checked against the keys chosen at start-up, not given a new first
        // six, so the letters stay on the same keys.
        if (const int missing = FirstMissingKey(description, keys_); missing != 0)
            return Notice(MissingKeyError(path, DeviceIdentity(description), missing, KeysOf(description)));
    }
    // The reference is taken before the move empties the pointer; the object itself stays where it
    // is.
    EvdevDevice& adopted = *device;
    Adopt(std::move(device));
    if (pauses_ == 0) TryToTake(adopted);
}

// False means the source has ended and the caller must stop at once. Nothing to write, or no
// writer set, counts as success.
bool EvdevChordSource::Write(const std::vector<input_event>& events) {
    if (events.empty() || !passThrough_) return true;
    if (const int failure = passThrough_(events.data(), events.size()); failure != 0) {
        End("cannot write to the virtual keyboard /dev/uinput: " + std::string(std::strerror(failure)) +
            "; every device given back");
        return false;
    }
    return true;
}

void EvdevChordSource::GiveEverythingBack() noexcept {
    std::vector<input_event> releases;
    // The filter is still null when opening failed early and the destructor runs.
    if (filter_) filter_->ForgetAll(releases);
    // Calls the writer directly and ignores its result: going through Write would, on failure,
    // call End, which comes back here.
    if (!releases.empty() && passThrough_) passThrough_(releases.data(), releases.size());
    for (const auto& device : devices_) {
        // The lights are restored before LetGo, because ShowLights writes only to a device still
        // taken.
        ShowLights(*device, false);  // Scroll Lock the desktop's again
        device->LetGo();
    }
}

bool EvdevChordSource::SetChordModeOn(bool on) {
    const bool wasOn = filter_->ChordModeOn();
    if (!filter_->SetChordModeOn(on)) return false;
    // Asking for the mode already set succeeds without telling anyone of a change.
    if (on != wasOn) ChordModeSwitched(on);
    return true;
}

// By the toggle key or from elsewhere.
void EvdevChordSource::ChordModeSwitched(bool on) {
    ShowLights();
    if (events_ != nullptr) events_->ChordModeChanged(on);
}

void EvdevChordSource::ReadLights() {
    std::array<input_event, 16> events;
    int count = 0;
    // Reads until nothing is left, 16 events at a time, and repaints once afterwards rather than
    // for each light.
    while ((count = readLights_(events.data(), static_cast<int>(events.size()))) > 0)
        for (int i = 0; i < count; ++i) {
            const input_event& event = events[static_cast<std::size_t>(i)];
            // The range check matters: std::bitset::set throws for a position outside the set.
            if (event.type == EV_LED && event.code < LED_CNT) desktopLights_.set(event.code, event.value != 0);
        }
    ShowLights();
}

void EvdevChordSource::ShowLights() {
    for (const auto& device : devices_) ShowLights(*device, true);
}

// Writes every light the device has; one that cannot be written keeps its
// own (a device opened read-only).
void EvdevChordSource::ShowLights(EvdevDevice& device, bool chordLight) noexcept {
    const libevdev* description = device.Description();
    if (!device.Taken() || !libevdev_has_event_type(description, EV_LED)) return;
    std::vector<input_event> lights;
    for (unsigned code = 0; code < LED_CNT; ++code) {
        if (!libevdev_has_event_code(description, EV_LED, code)) continue;
        // With chord mode on, a keyboard's Scroll Lock is lit whatever the desktop says. With
        // chordLight false, or on a pad, it shows the desktop's state like the other lights.
        const bool chordKeysLight = chordLight && code == LED_SCROLLL && settings_.use == EvdevUse::Keyboard;
        input_event light{};
        light.type = EV_LED;
        light.code = static_cast<__u16>(code);
        light.value = chordKeysLight ? filter_->ChordModeOn() : desktopLights_[code];
        lights.push_back(light);
    }
    // The report event closes the frame, so the lights change together.
    lights.push_back(SynReport());
    syscalls_.Write(device.Fd(), lights.data(), static_cast<int>(lights.size()));
}

void EvdevChordSource::End(const std::string& line) {
    // Set first, so that nothing called from here on handles more input. Devices are given back
    // before Failed is called, so the keyboard is usable whatever the listener does next.
    ended_ = true;
    GiveEverythingBack();
    if (events_ != nullptr) events_->Failed(line);
}

void EvdevChordSource::ReleaseHeldKeys() noexcept { GiveEverythingBack(); }

void EvdevChordSource::Pause() {
    // Only the first of nested pauses gives back: Pause, Pause, Resume, Resume counts 1, 2, 1, 0,
    // and the devices are taken again at 0.
    if (ended_ || pauses_++ > 0) return;
    GiveEverythingBack();
}

void EvdevChordSource::Resume() {
    // A Resume without a Pause is ignored, so the count cannot go below zero.
    if (ended_ || pauses_ == 0 || --pauses_ > 0) return;
    // A device dropped while taking it again was told of; the copy keeps
    // the loop safe from that.
    std::vector<EvdevDevice*> devices;
    for (const auto& device : devices_) devices.push_back(device.get());
    for (EvdevDevice* device : devices) TryToTake(*device, false);
}

void EvdevChordSource::Stop() {
    // After End or an earlier Stop there is nothing more to do here. Unlike End, Stop reports no
    // failure.
    if (ended_) return;
    ended_ = true;
    GiveEverythingBack();
    if (events_ != nullptr) {
        for (int watch : watches_) events_->UnwatchFd(watch);
        for (const auto& device : devices_) events_->UnwatchFd(device->Fd());
        if (lightsFd_ >= 0) events_->UnwatchFd(lightsFd_);
    }
    // Cleared last, since the unwatching above needs it; later notices are then dropped.
    events_ = nullptr;
}

}  // namespace drev
