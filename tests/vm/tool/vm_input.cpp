// drev-vm-input: the test machine's own view of input devices, through
// libevdev on the guest's real kernel.
//   watch NAME          waits for the device named NAME and prints each of its
//                       key events as "SEC.USEC KEY_X VALUE" (SYN_DROPPED too)
//   down NAME           prints the keys the device named NAME has down now,
//                       "none" when no key is
//   find NAME           prints the device node of the device named NAME
//   pad NAME KEY...     makes a uinput device with these keys, then reads
//                       "press KEY" / "release KEY" lines from standard input
//   grab PATH           takes the device for itself until killed
//   taken NAME          prints "taken" when another program holds the device
//                       named NAME (EVIOCGRAB answers EBUSY), else "free"
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The device node whose name is `name`, waiting up to 20 s for it to appear.
std::string Find(const std::string& name) {
    for (int attempt = 0; attempt < 400; ++attempt) {
        if (DIR* dir = opendir("/dev/input")) {
            while (dirent* entry = readdir(dir)) {
                if (std::strncmp(entry->d_name, "event", 5) != 0) continue;
                const std::string path = std::string("/dev/input/") + entry->d_name;
                const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
                if (fd < 0) continue;
                char found[256] = {};
                libevdev* device = nullptr;
                if (libevdev_new_from_fd(fd, &device) == 0) {
                    std::snprintf(found, sizeof found, "%s", libevdev_get_name(device));
                    libevdev_free(device);
                }
                close(fd);
                if (name == found) {
                    closedir(dir);
                    return path;
                }
            }
            closedir(dir);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::cerr << "drev-vm-input: no device named \"" << name << "\"\n";
    std::exit(1);
}

libevdev* Open(const std::string& path, int flags = O_RDONLY) {
    const int fd = open(path.c_str(), flags);
    libevdev* device = nullptr;
    if (fd < 0 || libevdev_new_from_fd(fd, &device) != 0) {
        std::cerr << "drev-vm-input: cannot open " << path << ": " << std::strerror(errno) << "\n";
        std::exit(1);
    }
    return device;
}

int Watch(const std::string& name) {
    libevdev* device = Open(Find(name));
    std::printf("watching %s\n", name.c_str());
    std::fflush(stdout);
    input_event event;
    unsigned flag = LIBEVDEV_READ_FLAG_BLOCKING;
    for (;;) {
        const int result = libevdev_next_event(device, flag, &event);
        if (result == LIBEVDEV_READ_STATUS_SYNC) {
            std::printf("SYN_DROPPED\n");
            flag = LIBEVDEV_READ_FLAG_SYNC;
        } else if (result == -EAGAIN) {
            flag = LIBEVDEV_READ_FLAG_BLOCKING;
            continue;
        } else if (result < 0) {
            return 0;  // the device went away
        }
        if (event.type == EV_KEY)
            std::printf("%ld.%06ld %s %d\n", static_cast<long>(event.input_event_sec),
                        static_cast<long>(event.input_event_usec), libevdev_event_code_get_name(EV_KEY, event.code),
                        event.value);
        std::fflush(stdout);
    }
}

int Down(const std::string& name) {
    libevdev* device = Open(Find(name));
    bool any = false;
    for (unsigned code = 0; code <= KEY_MAX; ++code)
        if (libevdev_has_event_code(device, EV_KEY, code) && libevdev_get_event_value(device, EV_KEY, code)) {
            std::printf("%s\n", libevdev_event_code_get_name(EV_KEY, code));
            any = true;
        }
    if (!any) std::printf("none\n");
    return 0;
}

unsigned KeyCode(const std::string& name) {
    const int code = libevdev_event_code_from_name(EV_KEY, name.c_str());
    if (code < 0) {
        std::cerr << "drev-vm-input: no key named " << name << "\n";
        std::exit(2);
    }
    return static_cast<unsigned>(code);  // libevdev's -1 for no such name is ruled out above
}

int Pad(const std::string& name, int count, char** keys) {
    libevdev* description = libevdev_new();
    libevdev_set_name(description, name.c_str());
    libevdev_set_id_bustype(description, BUS_USB);
    libevdev_set_id_vendor(description, 0x1d50);
    libevdev_set_id_product(description, 0x6013);
    libevdev_enable_event_type(description, EV_KEY);
    for (int i = 0; i < count; ++i) libevdev_enable_event_code(description, EV_KEY, KeyCode(keys[i]), nullptr);
    libevdev_uinput* pad = nullptr;
    if (const int error = libevdev_uinput_create_from_device(description, LIBEVDEV_UINPUT_OPEN_MANAGED, &pad)) {
        std::cerr << "drev-vm-input: cannot make the pad: " << std::strerror(-error) << "\n";
        return 1;
    }
    std::printf("%s\n", libevdev_uinput_get_devnode(pad));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string action, key;
        words >> action >> key;
        libevdev_uinput_write_event(pad, EV_KEY, KeyCode(key), action == "press" ? 1 : 0);
        libevdev_uinput_write_event(pad, EV_SYN, SYN_REPORT, 0);
    }
    libevdev_uinput_destroy(pad);
    return 0;
}

int Grab(const std::string& path) {
    libevdev* device = Open(path);
    if (libevdev_grab(device, LIBEVDEV_GRAB) != 0) {
        std::cerr << "drev-vm-input: cannot take " << path << "\n";
        return 1;
    }
    std::printf("grabbed %s\n", path.c_str());
    std::fflush(stdout);
    pause();
    return 0;
}

int Taken(const std::string& name) {
    libevdev* device = Open(Find(name));
    const bool free = libevdev_grab(device, LIBEVDEV_GRAB) == 0;
    if (free) libevdev_grab(device, LIBEVDEV_UNGRAB);
    std::printf(free ? "free\n" : "taken\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "watch" && argc == 3) return Watch(argv[2]);
    if (verb == "down" && argc == 3) return Down(argv[2]);
    if (verb == "find" && argc == 3) return std::printf("%s\n", Find(argv[2]).c_str()) < 0;
    if (verb == "pad" && argc > 3) return Pad(argv[2], argc - 3, argv + 3);
    if (verb == "grab" && argc == 3) return Grab(argv[2]);
    if (verb == "taken" && argc == 3) return Taken(argv[2]);
    std::cerr << "usage: drev-vm-input watch|down|find|taken NAME | pad NAME KEY... | grab PATH\n";
    return 2;
}
