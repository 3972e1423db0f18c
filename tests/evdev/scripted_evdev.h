// A stand-in for the kernel's input devices, behind the seam: devices are
// described by libevdev (built without a kernel), hold keys, queue events,
// can be grabbed, unplugged and plugged in. A small model of the desktop
// receives what each device sends while it is not grabbed, and what the
// virtual keyboard sends, so a test can tell whether any key is left down
// anywhere.
#pragma once

#include "platform/source/evdev/device/evdev_syscalls.h"
#include "platform/typer/uinput/uinput_device.h"

#include <cerrno>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace drev::testing {

struct DeviceSpec {
    std::string name = "Scripted keyboard";
    int bus = BUS_USB;
    int vendor = 0x1234;
    int product = 0x5678;
    std::vector<unsigned> keys;   // EV_KEY codes
    bool relativeAxes = false;
    bool absoluteAxes = false;
    std::optional<bool> madeBySoftware = false;  // by uinput, whatever its bus; nothing: sysfs cannot tell
    std::vector<unsigned> lights;  // EV_LED codes
};

// A PC keyboard: every key code from Esc to the last keyboard key.
inline DeviceSpec PcKeyboard(std::string name = "Scripted keyboard") {
    DeviceSpec spec;
    spec.name = std::move(name);
    for (unsigned code = KEY_ESC; code <= KEY_MICMUTE; ++code) spec.keys.push_back(code);
    spec.lights = {LED_NUML, LED_CAPSL, LED_SCROLLL};
    return spec;
}

// A USB foot pad with six buttons.
inline DeviceSpec SixButtonPad() {
    DeviceSpec spec;
    spec.name = "Scripted pad";
    spec.vendor = 0x0483;
    spec.product = 0x5750;
    for (unsigned code = BTN_0; code <= BTN_5; ++code) spec.keys.push_back(code);
    return spec;
}

inline EvdevDescription Describe(const DeviceSpec& spec) {
    EvdevDescription device(libevdev_new());
    libevdev_set_name(device.get(), spec.name.c_str());
    libevdev_set_id_bustype(device.get(), spec.bus);
    libevdev_set_id_vendor(device.get(), spec.vendor);
    libevdev_set_id_product(device.get(), spec.product);
    libevdev_enable_event_type(device.get(), EV_KEY);
    for (const unsigned code : spec.keys) libevdev_enable_event_code(device.get(), EV_KEY, code, nullptr);
    libevdev_enable_event_code(device.get(), EV_MSC, MSC_SCAN, nullptr);
    for (const unsigned code : spec.lights) libevdev_enable_event_code(device.get(), EV_LED, code, nullptr);
    if (spec.relativeAxes) {
        libevdev_enable_event_code(device.get(), EV_REL, REL_X, nullptr);
        libevdev_enable_event_code(device.get(), EV_REL, REL_Y, nullptr);
    }
    if (spec.absoluteAxes) {
        input_absinfo axis{};
        axis.maximum = 1000;
        libevdev_enable_event_code(device.get(), EV_ABS, ABS_X, &axis);
    }
    return device;
}

inline input_event Event(int type, int code, int value) {
    input_event event{};
    event.type = static_cast<__u16>(type);
    event.code = static_cast<__u16>(code);
    event.value = value;
    return event;
}

// What the desktop holds down, by the device it came from.
class Desktop {
public:
    void Receive(const std::string& source, const input_event& event) {
        received[source].push_back(event);
        if (event.type != EV_KEY || event.value == 2) return;
        if (event.value) down_.insert({source, event.code});
        else down_.erase({source, event.code});
    }
    // "source code" for every key held, empty when nothing is down.
    std::vector<std::string> KeysDown() const {
        std::vector<std::string> keys;
        for (const auto& [source, code] : down_) keys.push_back(source + " " + std::to_string(code));
        return keys;
    }
    std::map<std::string, std::vector<input_event>> received;

private:
    std::set<std::pair<std::string, int>> down_;
};

// The program's virtual keyboard: drops a press of a key it holds and a
// release of a key it does not, as the kernel does, and hands the rest to
// the desktop.
class ScriptedUinput final : public UinputDevice {
public:
    explicit ScriptedUinput(Desktop& desktop) : desktop_(desktop) {}
    std::vector<input_event> written;  // every event, as written
    std::set<int> eventBits, keyBits, mscBits, ledBits;  // what it announces
    std::deque<input_event> feedback;  // what the desktop sends back: its lights
    static constexpr int Fd = 60;
    int failWith = 0;
    int failSetupWith = 0;

    int SetEventBit(int type) override { return eventBits.insert(type), 0; }
    int SetKeyBit(int code) override { return keyBits.insert(code), 0; }
    int SetMscBit(int code) override { return mscBits.insert(code), 0; }
    int SetLedBit(int code) override { return ledBits.insert(code), 0; }
    int FeedbackFd() const override { return Fd; }
    int ReadFeedback(input_event* events, int capacity) override {
        int count = 0;
        for (; count < capacity && !feedback.empty(); ++count) {
            events[count] = feedback.front();
            feedback.pop_front();
        }
        return count;
    }
    int Setup(const uinput_setup&) override { return failSetupWith; }
    int Create() override { return 0; }
    int Destroy() override { return 0; }
    int Write(const input_event* events, std::size_t count) override {
        if (failWith) return failWith;
        for (std::size_t i = 0; i < count; ++i) {
            const input_event& event = events[i];
            written.push_back(event);
            if (event.type == EV_KEY && event.value != 2) {
                if (held_.count(event.code) == (event.value ? 1u : 0u)) continue;
                if (event.value) held_.insert(event.code);
                else held_.erase(event.code);
            }
            desktop_.Receive("virtual", event);
        }
        return 0;
    }
    // Keys the virtual keyboard holds down.
    std::set<int> Held() const { return held_; }

private:
    Desktop& desktop_;
    std::set<int> held_;
};

class ScriptedEvdev final : public EvdevSyscalls {
public:
    struct Device {
        DeviceSpec spec;
        int openError = 0;
        int describeError = 0;
        int grabError = 0;
        KeyBits down;  // the kernel's key state
        std::deque<input_event> queue;
        int fd = -1;
        bool grabbed = false;
        bool removed = false;
        // libevdev's side: its description, the key state it has handed
        // out, and the events of a resynchronisation after SYN_DROPPED.
        libevdev* description = nullptr;
        KeyBits seen;
        bool syncNeeded = false;
        std::deque<input_event> sync;
        std::map<unsigned, int> lights;  // as last written
    };

    std::map<std::string, Device> devices;
    Desktop desktop;
    std::vector<std::string> log;  // grabs and releases, in order
    int listError = 0;
    // Runs when a poll finds nothing ready: time passes and the user acts.
    std::function<void()> whileWaiting;
    // Runs inside EVIOCGRAB, before the grab takes effect.
    std::function<void()> duringGrab;

    Device& Add(const std::string& path, DeviceSpec spec) {
        Device& device = devices[path];
        device.spec = std::move(spec);
        return device;
    }

    // The device sends one frame: events, then SYN_REPORT.
    void Send(const std::string& path, std::vector<input_event> frame) {
        frame.push_back(Event(EV_SYN, SYN_REPORT, 0));
        Device& device = devices.at(path);
        for (const input_event& event : frame) {
            if (event.type == EV_KEY && event.value != 2) device.down.set(event.code, event.value != 0);
            if (device.fd >= 0) device.queue.push_back(event);
            if (!device.grabbed) desktop.Receive(path, event);
        }
    }
    void Press(const std::string& path, int code) { Send(path, {Event(EV_KEY, code, 1)}); }
    void Release(const std::string& path, int code) { Send(path, {Event(EV_KEY, code, 0)}); }
    void Tap(const std::string& path, int code) {
        Press(path, code);
        Release(path, code);
    }

    void Unplug(const std::string& path) {
        Device& device = devices.at(path);
        device.removed = true;
        device.grabbed = false;
    }
    // A device appears; the directory watch turns readable.
    void Plug(const std::string& path, DeviceSpec spec) {
        Add(path, std::move(spec));
        changed_.push_back(path.substr(path.rfind('/') + 1));
    }
    bool Grabbed(const std::string& path) const { return devices.at(path).grabbed; }
    int FdOf(const std::string& path) const { return devices.at(path).fd; }
    int WatchFd() const { return watchFd_; }
    bool WatchReady() const { return !changed_.empty(); }

    int Open(const std::string& path) override {
        const auto it = devices.find(path);
        if (it == devices.end() || it->second.removed) return -ENOENT;
        Device& device = it->second;
        if (device.openError) return -device.openError;
        device.fd = nextFd_++;
        return device.fd;
    }
    void Close(int fd) override {
        if (fd == watchFd_) return;
        Device* device = ByFd(fd);
        if (device == nullptr) return;
        const std::string path = PathOf(fd);
        if (device->grabbed) log.push_back("let go " + path + " (closed)");
        device->grabbed = false;
        device->fd = -1;
        device->queue.clear();
        device->description = nullptr;
        device->seen.reset();
        device->syncNeeded = false;
        device->sync.clear();
        if (device->removed) devices.erase(path);
    }
    EvdevDescription Describe(int fd, int& error) override {
        Device* device = ByFd(fd);
        error = device == nullptr ? EBADF : device->describeError;
        if (error) return nullptr;
        EvdevDescription description = testing::Describe(device->spec);
        device->description = description.get();
        return description;
    }
    int KeysDown(int fd, KeyBits& down) override {
        Device* device = ByFd(fd);
        if (device == nullptr || device->removed) return -ENODEV;
        down = device->down;
        return 0;
    }
    int Write(int fd, const input_event* events, int count) override {
        Device* device = ByFd(fd);
        if (device == nullptr || device->removed) return -ENODEV;
        for (int i = 0; i < count; ++i)
            if (events[i].type == EV_LED) device->lights[events[i].code] = events[i].value;
        return 0;
    }
    // "NUML 0, CAPSL 1, SCROLLL 1": the device's lights as last written.
    std::string Lights(const std::string& path) const {
        std::string text;
        for (const auto& [code, value] : devices.at(path).lights)
            text += (text.empty() ? "" : ", ") + std::string(libevdev_event_code_get_name(EV_LED, code) + 4) + " " +
                    std::to_string(value);
        return text;
    }
    int Grab(int fd, bool take) override {
        Device* device = ByFd(fd);
        if (device == nullptr || device->removed) return -ENODEV;
        if (take && duringGrab) {
            auto hook = std::move(duringGrab);
            duringGrab = nullptr;
            hook();
        }
        if (take && device->grabError) return -device->grabError;
        device->grabbed = take;
        log.push_back((take ? "took " : "let go ") + PathOf(fd));
        return 0;
    }
    // libevdev_next_event, as libevdev documents it: SYN_DROPPED comes out
    // with LIBEVDEV_READ_STATUS_SYNC; the sync reads then discard what the
    // kernel still holds and tell the difference between the kernel's key
    // state and the one handed out so far, in code order, closed by a
    // SYN_REPORT.
    int NextEvent(libevdev* description, unsigned flags, input_event& event) override {
        Device* device = ByDescription(description);
        if (device == nullptr) return -EBADF;
        if (flags & LIBEVDEV_READ_FLAG_SYNC) {
            if (device->syncNeeded) StartSync(*device);
            if (device->sync.empty()) return -EAGAIN;
            event = device->sync.front();
            device->sync.pop_front();
            HandOut(*device, event);
            return LIBEVDEV_READ_STATUS_SYNC;
        }
        device->syncNeeded = false;  // a sync not asked for is skipped
        device->sync.clear();
        if (device->queue.empty()) return device->removed ? -ENODEV : -EAGAIN;
        event = device->queue.front();
        device->queue.pop_front();
        ++eventsRead;
        HandOut(*device, event);
        if (event.type == EV_SYN && event.code == SYN_DROPPED) {
            device->syncNeeded = true;
            return LIBEVDEV_READ_STATUS_SYNC;
        }
        return LIBEVDEV_READ_STATUS_SUCCESS;
    }
    int eventsRead = 0;  // from the devices' queues

    std::optional<bool> MadeBySoftware(const std::string& path) override {
        const auto it = devices.find(path);
        return it != devices.end() ? it->second.spec.madeBySoftware : std::nullopt;
    }
    int Poll(pollfd* fds, int count, int) override {
        for (int pass = 0; pass < 2; ++pass) {
            int ready = 0;
            for (int i = 0; i < count; ++i) {
                Device* device = ByFd(fds[i].fd);
                fds[i].revents = 0;
                if (device == nullptr) continue;
                if (!device->queue.empty()) fds[i].revents |= POLLIN;
                if (device->removed) fds[i].revents |= POLLERR | POLLHUP;
                if (fds[i].revents) ++ready;
            }
            if (ready > 0 || pass == 1 || !whileWaiting) return ready;
            auto act = std::move(whileWaiting);
            whileWaiting = nullptr;
            act();
        }
        return 0;
    }
    std::vector<std::string> ListDevices(int& error) override {
        error = listError;
        std::vector<std::string> paths;
        if (error) return paths;
        for (const auto& [path, device] : devices)
            if (path.starts_with("/dev/input/event") && !device.removed) paths.push_back(path);
        return paths;
    }
    int WatchDirectory(const std::string& directory) override {
        watched.push_back(directory);
        return watchFd_;
    }
    std::vector<std::string> ChangedNames(int) override { return std::exchange(changed_, {}); }
    std::vector<std::string> watched;

private:
    Device* ByDescription(const libevdev* description) {
        for (auto& [path, device] : devices)
            if (device.description == description && description != nullptr) return &device;
        return nullptr;
    }
    static void HandOut(Device& device, const input_event& event) {
        if (event.type == EV_KEY && event.code < KEY_CNT && event.value != 2)
            device.seen.set(event.code, event.value != 0);
    }
    static void StartSync(Device& device) {
        device.syncNeeded = false;
        device.queue.clear();
        for (std::size_t code = 0; code < KEY_CNT; ++code)
            if (device.down[code] != device.seen[code])
                device.sync.push_back(Event(EV_KEY, static_cast<int>(code), device.down[code] ? 1 : 0));
        if (!device.sync.empty()) device.sync.push_back(Event(EV_SYN, SYN_REPORT, 0));
    }
    Device* ByFd(int fd) {
        for (auto& [path, device] : devices)
            if (device.fd == fd && fd >= 0) return &device;
        return nullptr;
    }
    std::string PathOf(int fd) const {
        for (const auto& [path, device] : devices)
            if (device.fd == fd) return path;
        return "?";
    }

    int nextFd_ = 100;
    int watchFd_ = 50;
    std::vector<std::string> changed_;
};

}  // namespace drev::testing
