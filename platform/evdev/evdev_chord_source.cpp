/*
 * Reads key events from a chord pad or the PC keyboards, passes each frame to the router and
 * writes what comes back to the virtual keyboard. After Start succeeds, the caller polls
 * Descriptors and hands a readable one to OnReadable, which reads that device or, for a directory
 * watch, looks for new devices. devices_ holds the devices taken and also those waiting for their
 * keys to go up; a device's descriptor serves as its number in the router. The emergency keys or a
 * failed write set ended_, after which OnReadable does nothing.
 */
#include "evdev_chord_source.h"

#include "evdev_capabilities.h"
#include "practice_keys.h"

#include <algorithm>
#include <cstring>

namespace drev {

namespace {

using Clock = std::chrono::steady_clock;

// "/dev/input/by-id/pad" gives "/dev/input/by-id", "/pad" gives "/" and a bare "pad" gives ".", so
// the result can be watched in each case.
std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Named(const EvdevDevice& device) {
    return device.Path() + " " + DeviceIdentity(device.Description());
}

}  // namespace

EvdevChordSource::EvdevChordSource(EvdevSourceSettings settings, EvdevSyscalls& syscalls,
                                   ChordKeySwitches& switches, UinputDevice* passThrough,
                                   EvdevSourceListener& listener)
    : settings_(std::move(settings)), syscalls_(syscalls), switches_(switches),
      passThrough_(passThrough), listener_(listener) {}

EvdevChordSource::~EvdevChordSource() {
    // Has to come before the clear: the releases need the router's record of held keys, and LetGo
    // needs the devices.
    GiveEverythingBack();
    devices_.clear();
    for (int watch : watches_) syscalls_.Close(watch);
}

bool EvdevChordSource::Start(std::string& error) {
    const bool opened = settings_.use == EvdevUse::ChordPad ? OpenPad(error) : OpenKeyboards(error);
    if (!opened) {
        devices_.clear();
        return false;
    }
    // Hot-plugging: event devices appear in /dev/input, a pad's name
    // (a link in /dev/input/by-id, say) in its own directory.
    std::vector<std::string> directories{InputDirectory};
    if (settings_.use == EvdevUse::ChordPad && DirectoryOf(settings_.padPath) != InputDirectory)
        directories.push_back(DirectoryOf(settings_.padPath));
    // A directory that cannot be watched is no error: the source runs on, but changes there are
    // not reported to it.
    for (const std::string& directory : directories)
        if (const int watch = syscalls_.WatchDirectory(directory); watch >= 0) watches_.push_back(watch);
    return true;
}

bool EvdevChordSource::OpenPad(std::string& error) {
    std::unique_ptr<EvdevDevice> pad = EvdevDevice::Open(settings_.padPath, EvdevUse::ChordPad, syscalls_, error);
    if (!pad) return false;
    const libevdev* description = pad->Description();
    if (IsOwnVirtualKeyboard(description)) {
        error = OwnDeviceError(pad->Path());
        return false;
    }
    // Keys named in the settings must all be on the pad; otherwise its first six are used. Either
    // way keys_ keeps the choice, and Consider asks for the same keys when the pad comes back.
    if (settings_.padKeys) {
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
    router_ = std::make_unique<ChordKeyRouter>(RouterSettings{RouterMode::ChordPad, keys_, 0}, switches_);
    devices_.push_back(std::move(pad));
    WaitForHeldKeys(settings_.startWait);
    EvdevDevice& device = *devices_.front();
    if (device.Taken()) return true;
    // One last try after the wait. A key still down fails the start here, whereas OpenKeyboards
    // keeps such a device and takes it later.
    const EvdevDevice::TakeResult result = device.Take(error);
    if (result == EvdevDevice::TakeResult::KeysDown) error = KeysHeldError(device.Path());
    return result == EvdevDevice::TakeResult::Taken;
}

bool EvdevChordSource::OpenKeyboards(std::string& error) {
    keys_ = PracticeKeyCodes;
    router_ = std::make_unique<ChordKeyRouter>(
        RouterSettings{RouterMode::Keyboard, keys_, settings_.toggleKey}, switches_);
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
            if (openFailure.empty()) openFailure = failure;
        } else if (IsChordKeyboard(device->Description())) {
            devices_.push_back(std::move(device));
        }
    }
    WaitForHeldKeys(settings_.startWait);
    // Those that still have a key down are taken once it goes up.
    std::string grabFailure;
    // i advances only when nothing was erased, because an erase moves the next device into place
    // i. A device with a key down stays in the list, so Start can succeed before any keyboard is
    // taken.
    for (std::size_t i = 0; i < devices_.size();) {
        std::string failure;
        if (devices_[i]->Take(failure) == EvdevDevice::TakeResult::Failed) {
            if (grabFailure.empty()) grabFailure = failure;
            devices_.erase(devices_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (!devices_.empty()) return true;
    error = !grabFailure.empty() ? grabFailure : !openFailure.empty() ? openFailure : NoKeyboardError();
    return false;
}

// Takes the devices as their keys go up, for at most limit. Each round tries Take on all of them
// and polls those that answer KeysDown: with 3000 ms and Enter released after 400 ms, the poll
// wakes, the events are read and the next round takes the device. Even a limit of 0 gives one try.
// Failures are dropped here because the callers call Take again and report them, so Take must bear
// being repeated on a device already taken.
void EvdevChordSource::WaitForHeldKeys(std::chrono::milliseconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    for (;;) {
        std::vector<pollfd> waiting;
        for (const auto& device : devices_) {
            std::string failure;
            if (device->Take(failure) == EvdevDevice::TakeResult::KeysDown)
                waiting.push_back(pollfd{device->Fd(), POLLIN, 0});
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (waiting.empty() || left.count() <= 0) return;
        const int ready = syscalls_.Poll(waiting.data(), static_cast<int>(waiting.size()),
                                         static_cast<int>(left.count()));
        if (ready <= 0) return;
        // The frames are read and thrown away. Left unread, they would make the next poll return
        // at once, and the loop would spin until the limit.
        for (const pollfd& entry : waiting)
            if (entry.revents != 0)
                for (const auto& device : devices_)
                    if (device->Fd() == entry.fd) device->ReadFrames([](EventFrame) {});
    }
}

std::string EvdevChordSource::Description() const {
    if (settings_.use == EvdevUse::ChordPad) {
        // Needs a pad in devices_, so this may be called only after Start has returned true.
        const EvdevDevice& pad = *devices_.front();
        return "evdev " + Named(pad) + " (chord keys A to F: " + KeyNames(keys_) + ")";
    }
    std::string taken;
    for (const auto& device : devices_) taken += (taken.empty() ? "" : ", ") + Named(*device);
    std::string text = "keyboard:evdev, the PC keyboard from " + taken + " (chord keys " +
                       std::string(PracticeKeysText) + "; emergency exit " + EmergencyKeysText;
    if (settings_.toggleKey != 0) text += "; toggle key " + KeyName(settings_.toggleKey);
    return text + ")";
}

// Includes devices not yet taken, since their next event is what prompts another try. Fetch the
// list again after OnReadable, which can add and remove devices.
std::vector<int> EvdevChordSource::Descriptors() const {
    std::vector<int> fds = watches_;
    for (const auto& device : devices_) fds.push_back(device->Fd());
    return fds;
}

void EvdevChordSource::OnReadable(int fd) {
    if (ended_) return;
    if (std::find(watches_.begin(), watches_.end(), fd) != watches_.end()) {
        syscalls_.ChangedNames(fd);  // which names changed matters less than what is there now
        Rescan();
        return;
    }
    // Returns straight after the read, as ReadDevice may have changed devices_. A descriptor that
    // is no longer known matches nothing and is ignored.
    for (std::size_t i = 0; i < devices_.size(); ++i)
        if (devices_[i]->Fd() == fd) return ReadDevice(i);
}

// Routes each frame and writes its output before acting on the outcome, so the desktop has the
// frame before the listener hears of a toggle or the source ends. Once ended_ is set, the
// remaining frames of the same read are dropped.
void EvdevChordSource::ReadDevice(std::size_t index) {
    EvdevDevice& device = *devices_[index];
    const int error = device.ReadFrames([this, &device](EventFrame frame) {
        if (ended_) return;
        out_.clear();
        const ChordKeyRouter::Outcome outcome = router_->Route(device.Fd(), frame, out_);
        if (!Write(out_)) return;
        if (outcome.toggled) listener_.ChordModeChanged(router_->ChordMode());
        if (outcome.emergency)
            End(std::string("emergency exit ") + EmergencyKeysText +
                ": every device and every key given back");
    });
    // The devices are cleared here and not in End, because End can run inside the callback while
    // ReadFrames is still working on one of them.
    if (ended_) {
        devices_.clear();
        return;
    }
    if (error != 0) return Remove(index, error);
    if (!device.Taken()) TryToTake(device, false);
}

// On failure this destroys the device, so the reference is dead afterwards and callers must make
// this their last use of it. quiet silences the "took" line but not the failure. An erased device
// is no longer open to IsOpen, so a later Rescan tries it again.
void EvdevChordSource::TryToTake(EvdevDevice& device, bool quiet) {
    std::string failure;
    switch (device.Take(failure)) {
    case EvdevDevice::TakeResult::Taken:
        if (!quiet) listener_.Notice("took " + Named(device));
        return;
    case EvdevDevice::TakeResult::KeysDown:
        return;  // again at its next event
    case EvdevDevice::TakeResult::Failed:
        listener_.Notice(failure);
        for (std::size_t i = 0; i < devices_.size(); ++i)
            if (devices_[i].get() == &device) devices_.erase(devices_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

// The order matters: Forget needs the descriptor while the device still exists, as the system may
// give the same number to the next one opened. The erase comes before Rescan, or IsOpen would skip
// a device that has returned under the same path.
void EvdevChordSource::Remove(std::size_t index, int error) {
    EvdevDevice& device = *devices_[index];
    out_.clear();
    router_->Forget(device.Fd(), out_);
    if (!Write(out_)) return;
    listener_.Notice(EvdevError(EvdevStep::Read, settings_.use, device.Path(), error));
    devices_.erase(devices_.begin() + static_cast<std::ptrdiff_t>(index));
    Rescan();  // it may be back under another name already
}

void EvdevChordSource::Rescan() {
    if (settings_.use == EvdevUse::ChordPad) return Consider(settings_.padPath);
    int listError = 0;
    for (const std::string& path : syscalls_.ListDevices(listError)) Consider(path);
}

bool EvdevChordSource::IsOpen(const std::string& path) const {
    return std::any_of(devices_.begin(), devices_.end(),
                       [&path](const auto& device) { return device->Path() == path; });
}

// Opens a path that is not open yet and keeps it if it suits the mode. A failed open is silent,
// and the next Rescan tries the path again.
void EvdevChordSource::Consider(const std::string& path) {
    if (ended_ || IsOpen(path)) return;
    std::string failure;  // a node that has just appeared may not be ours to open yet
    std::unique_ptr<EvdevDevice> device = EvdevDevice::Open(path, settings_.use, syscalls_, failure);
    if (!device) return;
    const libevdev* description = device->Description();
    if (settings_.use == EvdevUse::Keyboard && !IsChordKeyboard(description)) return;
    if (settings_.use == EvdevUse::ChordPad) {
        if (IsOwnVirtualKeyboard(description)) return listener_.Notice(OwnDeviceError(path));
        if (const int missing = FirstMissingKey(description, keys_); missing != 0)
            return listener_.Notice(MissingKeyError(path, DeviceIdentity(description), missing, KeysOf(description)));
    }
    // Added before the try, because TryToTake removes a failed device from devices_, and one with
    // a key down must be there to be polled.
    devices_.push_back(std::move(device));
    TryToTake(*devices_.back(), false);
}

// False means that the source has already ended, so the caller must stop at once. Nothing to
// write, or no virtual keyboard, counts as success.
bool EvdevChordSource::Write(const std::vector<input_event>& events) {
    if (events.empty() || passThrough_ == nullptr) return true;
    if (const int failure = passThrough_->Write(events.data(), events.size()); failure != 0) {
        End("cannot write to the virtual keyboard " + std::string(UinputPath) + ": " +
            std::strerror(failure) + "; every device given back");
        return false;
    }
    return true;
}

// Releases the keys on the virtual keyboard first, then lets go of the devices. It writes directly
// and ignores the result: going through Write would call End, which calls this again. End,
// ReleaseHeldKeys and the destructor can all run it in one lifetime, so it has to bear repetition.
// router_ is null if Start never got as far as making it.
void EvdevChordSource::GiveEverythingBack() {
    if (router_) {
        std::vector<input_event> releases;
        router_->ForgetAll(releases);
        if (!releases.empty() && passThrough_ != nullptr) passThrough_->Write(releases.data(), releases.size());
    }
    for (const auto& device : devices_) device->LetGo();
}

void EvdevChordSource::End(const std::string& line) {
    // Set before the rest, so that a call to OnReadable from the listener finds the source ended.
    ended_ = true;
    GiveEverythingBack();
    listener_.Ended(line);
}

void EvdevChordSource::ReleaseHeldKeys() noexcept { GiveEverythingBack(); }

}  // namespace drev
