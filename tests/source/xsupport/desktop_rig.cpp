#include "desktop_rig.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <array>
#include <fstream>
#include <sstream>
#include <thread>

namespace drev::test {
namespace {

using namespace std::chrono_literals;

struct NamedKey {
    std::string_view name;
    int keycode;  // evdev code + 8
};

constexpr std::array NamedKeys{
    NamedKey{"F", 41},    NamedKey{"D", 40},     NamedKey{"S", 39},      NamedKey{"J", 44},
    NamedKey{"K", 45},    NamedKey{"L", 46},     NamedKey{"a", 38},      NamedKey{"g", 42},
    NamedKey{"space", 65}, NamedKey{"ctrl", 37}, NamedKey{"caps", 66},   NamedKey{"scroll", 78},
};

int KeycodeOf(std::string_view name) {
    for (const NamedKey& key : NamedKeys)
        if (key.name == name) return key.keycode;
    throw std::invalid_argument("no key named " + std::string(name));
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string WindowTitle(Display* display, Window window) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || name == nullptr) return {};
    std::string title(name);
    XFree(name);
    return title;
}

Window FindIn(Display* display, Window window, const std::string& title) {
    if (WindowTitle(display, window) == title) return window;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) found = FindIn(display, children[i], title);
    if (children != nullptr) XFree(children);
    return found;
}

std::vector<Window> RootWindowList(Display* display, const char* property) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Window> windows;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, property, False), 0, 1024,
                           False, XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
        data != nullptr) {
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        windows.assign(ids, ids + items);
        XFree(data);
    }
    return windows;
}

}  // namespace

std::unique_ptr<DesktopRig> DesktopRig::Start(const Programs& programs, Receiver receiver,
                                              const std::vector<std::string>& options, std::string& error) {
    std::unique_ptr<DesktopRig> rig(new DesktopRig);
    rig->server_ = XvfbServer::Start(error);
    if (!rig->server_) return nullptr;
    char folder[] = "/tmp/drev-x11keys-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        error = "no temporary folder";
        return nullptr;
    }
    rig->folder_ = folder;
    rig->keyboard_ = PhysicalKeyboard::Open(rig->DisplayName(), error);
    if (!rig->keyboard_) return nullptr;
    Display* display = rig->display();

    rig->windowManager_ = ChildProcess::Start({"openbox"}, rig->Environment());
    const Atom wmCheck = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    if (!WaitUntil([&] {
            Atom type;
            int format;
            unsigned long items = 0, after;
            unsigned char* data = nullptr;
            XGetWindowProperty(display, DefaultRootWindow(display), wmCheck, 0, 1, False, XA_WINDOW, &type,
                               &format, &items, &after, &data);
            if (data != nullptr) XFree(data);
            return items > 0;
        })) {
        error = "openbox did not start";
        return nullptr;
    }

    std::vector<std::string> argv{programs.drevKeyboard};
    argv.insert(argv.end(), options.begin(), options.end());
    rig->program_ = ChildProcess::Start(argv, rig->Environment(), rig->folder_ / "program.log");
    if (!rig->program_ || !WaitUntil([&] { return rig->Ticks() >= 1 || !rig->program_->Running(); }) ||
        !rig->program_->Running()) {
        error = "drev-keyboard did not start: " + ReadFile(rig->folder_ / "program.log");
        return nullptr;
    }

    const std::string text = rig->folder_ / "typed";
    if (receiver == Receiver::LineEdit)
        rig->receiver_ = ChildProcess::Start({programs.lineEditReceiver, text}, rig->Environment());
    else
        rig->receiver_ = ChildProcess::Start(
            {"xterm", "-title", "receiver", "-e", "sh", "-c", "stty -icanon -echo min 1; exec cat > \"$0\"", text},
            rig->Environment());
    if (!WaitUntil([&] { return (rig->receiverWindow_ = rig->FindWindow("receiver")) != 0; })) {
        error = "the receiving window did not appear";
        return nullptr;
    }
    if (!WaitUntil([&] {
            rig->Xdotool({"windowactivate", std::to_string(rig->receiverWindow_)});
            return rig->ActiveWindow() == rig->receiverWindow_ &&
                   (receiver == Receiver::LineEdit || std::filesystem::exists(text));
        })) {
        error = "the receiving window did not get the focus";
        return nullptr;
    }
    return rig;
}

DesktopRig::~DesktopRig() {
    receiver_.reset();
    program_.reset();
    windowManager_.reset();
    keyboard_.reset();
    server_.reset();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::string> DesktopRig::Environment() const {
    return {"DISPLAY=" + DisplayName(), "QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=", "XDG_SESSION_TYPE=x11",
            "DREV_REPORT_TICKS=1000000000"};
}

void DesktopRig::Play(std::string_view script) {
    std::istringstream tokens{std::string(script)};
    std::string token;
    while (tokens >> token) {
        if (token == "~") {
            WaitForTicks(2);
        } else if (token.front() == 'w') {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(token.substr(1))));
        } else if (token.front() == '[') {
            const std::string keys = token.substr(1, token.size() - 2);
            for (char key : keys) keyboard_->Press(KeycodeOf(std::string(1, key)));
            WaitForTicks(2);
            for (char key : keys) keyboard_->Release(KeycodeOf(std::string(1, key)));
            WaitForRest();  // it is typed: the next chord is a chord of its own
        } else if (token.front() == '+') {
            keyboard_->Press(KeycodeOf(token.substr(1)));
        } else if (token.front() == '-') {
            keyboard_->Release(KeycodeOf(token.substr(1)));
        } else {
            keyboard_->Press(KeycodeOf(token));
            keyboard_->Release(KeycodeOf(token));
        }
    }
}

// Two ticks reported after now: the program has read the keys pressed
// before them, since it reads its events between any two ticks.
void DesktopRig::WaitForTicks(int count) {
    const int wanted = Ticks() + count;
    WaitUntil([&] { return Ticks() >= wanted; });
}

// A tick after now, and then none for a while: the program has read the
// keys let go, typed the chord and gone to sleep.
void DesktopRig::WaitForRest() {
    WaitForTicks(1);
    int ticks = Ticks();
    auto quietSince = std::chrono::steady_clock::now();
    WaitUntil([&] {
        if (const int now = Ticks(); now != ticks) {
            ticks = now;
            quietSince = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - quietSince > 150ms;
    });
}

std::string DesktopRig::Text() const { return ReadFile(folder_ / "typed"); }

int DesktopRig::Ticks() const {
    std::istringstream log(ReadFile(folder_ / "program.log"));
    int ticks = 0;
    for (std::string line; std::getline(log, line);)
        if (line.starts_with("drev-keyboard: tick ")) ++ticks;
    return ticks;
}

std::vector<std::string> DesktopRig::Messages() const {
    std::istringstream log(ReadFile(folder_ / "program.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        if (!line.starts_with("drev-keyboard: tick ") && !line.starts_with("QStandardPaths:"))
            lines.push_back(line);
    return lines;
}

bool DesktopRig::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

Window DesktopRig::FindWindow(const std::string& title) const {
    return FindIn(display(), DefaultRootWindow(display()), title);
}

Window DesktopRig::ActiveWindow() const {
    const std::vector<Window> active = RootWindowList(display(), "_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active.front();
}

std::vector<Window> DesktopRig::Stacking() const { return RootWindowList(display(), "_NET_CLIENT_LIST_STACKING"); }

unsigned long DesktopRig::Pixel(Window window, int x, int y) const {
    XImage* image = XGetImage(display(), window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

int DesktopRig::Xdotool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto tool = ChildProcess::Start(argv, Environment());
    if (!tool) return 127;
    return tool->Wait(std::chrono::seconds(10)).value_or(-1);
}

}  // namespace drev::test
