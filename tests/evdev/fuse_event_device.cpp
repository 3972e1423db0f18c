// Serves one scripted input device as a file in a temporary FUSE mount. Mount hands the State to
// libfuse and runs the request loop on its own thread, where the callbacks get it back through
// Served. Send and Unplug, called by the test, change the queue, the key state and the removed
// flag under the mutex and wake a waiting poll; the read, ioctl and poll callbacks answer from the
// same state under the same mutex. The destructor ends and joins the loop before it frees what the
// callbacks use. FUSE_USE_VERSION selects the API that fuse.h declares, so it must come before
// that include.
#define FUSE_USE_VERSION 35
#include "tests/evdev/fuse_event_device.h"

#include <fuse.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace drev::testing {

// FUSE passes paths from the mount's root with a leading slash, which also lets Path append this
// to the mountpoint as it is.
constexpr const char* FileName = "/event0";

struct FuseEventDevice::State {
    DeviceSpec spec;
    std::string mountpoint;
    fuse* session = nullptr;
    std::thread loop;

    std::mutex mutex;  // the rest is shared with the FUSE thread
    std::deque<input_event> queue;
    KeyBits down;
    bool removed = false;
    // Owned here until destroyed; null while no poll waits.
    fuse_pollhandle* poller = nullptr;

    // The caller holds the mutex. A handle serves for one notification: the kernel then polls
    // again, and PollFile stores a new one.
    void Wake() {
        if (poller == nullptr) return;
        fuse_notify_poll(poller);
        fuse_pollhandle_destroy(poller);
        poller = nullptr;
    }
};

namespace {

// Works only inside a FUSE callback, since the context belongs to the request being served.
FuseEventDevice::State& Served() {
    return *static_cast<FuseEventDevice::State*>(fuse_get_context()->private_data);
}

// Bits set in a buffer of `size` bytes, as the kernel lays out EVIOCGBIT.
int Bits(void* data, std::size_t size, const std::vector<unsigned>& codes) {
    auto* bytes = static_cast<unsigned char*>(data);
    std::memset(bytes, 0, size);
    // BTN_2 is 258, so it sets bit 2 of byte 32. Codes beyond the caller's buffer are dropped.
    for (const unsigned code : codes)
        if (code / 8 < size) bytes[code / 8] |= static_cast<unsigned char>(1u << (code % 8));
    return static_cast<int>(size);
}

int GetAttributes(const char* path, struct stat* status, fuse_file_info*) {
    std::memset(status, 0, sizeof *status);
    if (std::strcmp(path, "/") == 0) {
        status->st_mode = S_IFDIR | 0700;
        status->st_nlink = 2;
        return 0;
    }
    if (std::strcmp(path, FileName) != 0) return -ENOENT;
    // The size stays 0; direct_io, set in OpenFile, lets reads reach ReadFile all the same.
    status->st_mode = S_IFREG | 0600;
    status->st_nlink = 1;
    return 0;
}

int OpenFile(const char* path, fuse_file_info* file) {
    if (std::strcmp(path, FileName) != 0) return -ENOENT;
    std::lock_guard lock(Served().mutex);
    if (Served().removed) return -ENODEV;
    file->direct_io = 1;  // every read reaches us, with its own size
    file->nonseekable = 1;
    return 0;
}

int ReadFile(const char*, char* buffer, std::size_t size, off_t, fuse_file_info* file) {
    FuseEventDevice::State& state = Served();
    std::lock_guard lock(state.mutex);
    std::size_t copied = 0;
    // Copies whole events only: with 24-byte events, a buffer of 100 bytes takes four and leaves
    // the rest queued.
    while (!state.queue.empty() && copied + sizeof(input_event) <= size) {
        std::memcpy(buffer + copied, &state.queue.front(), sizeof(input_event));
        state.queue.pop_front();
        copied += sizeof(input_event);
    }
    // Comes before the removed check, so events sent before the unplugging are still delivered.
    if (copied > 0) return static_cast<int>(copied);
    if (state.removed) return -ENODEV;
    return (file->flags & O_NONBLOCK) != 0 ? -EAGAIN : 0;
}

int Control(const char*, unsigned int command, void*, fuse_file_info*, unsigned int, void* data) {
    FuseEventDevice::State& state = Served();
    std::lock_guard lock(state.mutex);
    if (state.removed) return -ENODEV;
    const DeviceSpec& spec = state.spec;
    const std::size_t size = _IOC_SIZE(command);
    if (_IOC_TYPE(command) != 'E') return -ENOTTY;
    if (command == EVIOCGVERSION) {
        *static_cast<int*>(data) = EV_VERSION;
        return 0;
    }
    if (command == EVIOCGID) {
        input_id id{static_cast<__u16>(spec.bus), static_cast<__u16>(spec.vendor), static_cast<__u16>(spec.product), 1};
        std::memcpy(data, &id, sizeof id);
        return 0;
    }
    // The buffer's length is part of these commands, so the same query has many values; only its
    // number is compared.
    const unsigned number = _IOC_NR(command);
    switch (number) {
    case _IOC_NR(EVIOCGNAME(0)): {
        // Counts the terminating zero: "Scripted pad" gives 13. A shorter buffer gets a cut name
        // without it.
        const std::size_t length = std::min(size, spec.name.size() + 1);
        std::memcpy(data, spec.name.c_str(), length);
        return static_cast<int>(length);
    }
    case _IOC_NR(EVIOCGPHYS(0)):
    case _IOC_NR(EVIOCGUNIQ(0)): return -ENOENT;  // none, as for many devices
    case _IOC_NR(EVIOCGPROP(0)):
    case _IOC_NR(EVIOCGLED(0)):
    case _IOC_NR(EVIOCGSND(0)):
    case _IOC_NR(EVIOCGSW(0)): return Bits(data, size, {});
    case _IOC_NR(EVIOCGKEY(0)): {
        std::vector<unsigned> down;
        for (unsigned code = 0; code < KEY_CNT; ++code)
            if (state.down[code]) down.push_back(code);
        return Bits(data, size, down);
    }
    case _IOC_NR(EVIOCGRAB): return 0;
    default: break;
    }
    // EVIOCGBIT adds the event type to its number, 0x20: EV_MSC (4) arrives as 0x24, and type 0
    // asks for the types themselves.
    if (number >= _IOC_NR(EVIOCGBIT(0, 0)) && number < _IOC_NR(EVIOCGBIT(EV_MAX + 1, 0))) {
        switch (number - _IOC_NR(EVIOCGBIT(0, 0))) {
        case 0: return Bits(data, size, {EV_SYN, EV_KEY, EV_MSC});
        case EV_KEY: return Bits(data, size, spec.keys);
        case EV_MSC: return Bits(data, size, {MSC_SCAN});
        default: return Bits(data, size, {});
        }
    }
    return -EINVAL;
}

int PollFile(const char*, fuse_file_info*, fuse_pollhandle* poller, unsigned* events) {
    FuseEventDevice::State& state = Served();
    std::lock_guard lock(state.mutex);
    if (poller != nullptr) {
        // A newer poll replaces the older handle, which would leak if it were not destroyed.
        if (state.poller != nullptr) fuse_pollhandle_destroy(state.poller);
        state.poller = poller;
    }
    *events = 0;
    // Read under the lock that stored the handle, so a frame is either seen here or wakes that
    // handle.
    if (!state.queue.empty()) *events |= POLLIN;
    if (state.removed) *events |= POLLERR | POLLHUP;
    return 0;
}

fuse_operations Operations() {
    fuse_operations operations{};
    operations.getattr = GetAttributes;
    operations.open = OpenFile;
    operations.read = ReadFile;
    operations.ioctl = Control;
    operations.poll = PollFile;
    return operations;
}

}  // namespace

std::unique_ptr<FuseEventDevice> FuseEventDevice::Mount(const DeviceSpec& spec, std::string& whyNot) {
    if (geteuid() != 0) {
        whyNot = "serving an event device through FUSE needs root";
        return nullptr;
    }
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        whyNot = std::string("/dev/fuse: ") + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<FuseEventDevice> device(new FuseEventDevice);
    device->state_ = std::make_unique<State>();
    State& state = *device->state_;
    state.spec = spec;
    // A writable array, because mkdtemp replaces the X's in place.
    char directory[] = "/tmp/drev-fuse-evdev-XXXXXX";
    if (mkdtemp(directory) == nullptr) {
        whyNot = std::string("mkdtemp: ") + std::strerror(errno);
        return nullptr;
    }
    state.mountpoint = directory;
    char program[] = "drev-fuse-evdev";
    char* argv[] = {program, nullptr};
    fuse_args args = FUSE_ARGS_INIT(1, argv);
    const fuse_operations operations = Operations();
    state.session = fuse_new(&args, &operations, sizeof operations, &state);
    if (state.session == nullptr || fuse_mount(state.session, directory) != 0) {
        whyNot = "cannot mount a FUSE file system on " + state.mountpoint;
        if (state.session != nullptr) fuse_destroy(state.session);
        state.session = nullptr;
        rmdir(directory);
        return nullptr;
    }
    // Refers to the State on the heap, not to this function's locals; the destructor joins the
    // thread before the State goes.
    state.loop = std::thread([&state] { fuse_loop(state.session); });
    return device;
}

FuseEventDevice::~FuseEventDevice() {
    State& state = *state_;
    fuse_exit(state.session);
    fuse_unmount(state.session);  // ends the loop's wait for requests
    // From here no callback can run, so the poll handle is freed without the lock.
    state.loop.join();
    if (state.poller != nullptr) fuse_pollhandle_destroy(state.poller);
    fuse_destroy(state.session);
    rmdir(state.mountpoint.c_str());
}

std::string FuseEventDevice::Path() const { return state_->mountpoint + FileName; }

void FuseEventDevice::Send(std::vector<input_event> frame) {
    frame.push_back(Event(EV_SYN, SYN_REPORT, 0));
    std::lock_guard lock(state_->mutex);
    for (const input_event& event : frame) {
        // Value 2 is a repeat and changes nothing. The state follows what was sent, not what was
        // read, so it can be ahead of the queue.
        if (event.type == EV_KEY && event.value != 2) state_->down.set(event.code, event.value != 0);
        state_->queue.push_back(event);
    }
    state_->Wake();
}

void FuseEventDevice::Unplug() {
    std::lock_guard lock(state_->mutex);
    // The queue is kept: a reader gets what is left, then ENODEV.
    state_->removed = true;
    state_->Wake();
}

}  // namespace drev::testing
