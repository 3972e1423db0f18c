/*
 * Brings up a private X desktop one part at a time and drives the program on it with device key
 * events. Start goes from the server through the receiver, the window manager and the program to
 * the focus, each step relying on those before it. The program's standard error goes to
 * program.log, and the script player keeps in step with the program by counting the tick lines
 * there. Window lookups share the one control connection, while xdotool runs as a process with the
 * rig's environment.
 */
#include "tests/source/xsupport/desktop_rig.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <array>
#include <csignal>
#include <sstream>
#include <thread>

namespace drev::test {
namespace {

using namespace std::chrono_literals;

struct NamedKey {
    std::string_view name;
    KeyCode keycode;  // evdev code + 8
};

// The F key is evdev code 33, so its X keycode is 33 + 8 = 41. Names are matched exactly, case
// included: "F" is in the table and "f" is not.
constexpr std::array NamedKeys{
    NamedKey{"F", 41},     NamedKey{"D", 40},     NamedKey{"S", 39},    NamedKey{"J", 44},
    NamedKey{"K", 45},     NamedKey{"L", 46},     NamedKey{"a", 38},    NamedKey{"g", 42},
    NamedKey{"space", 65}, NamedKey{"enter", 36}, NamedKey{"ctrl", 37}, NamedKey{"caps", 66},
    NamedKey{"scroll", 78}, NamedKey{"numlock", 77}, NamedKey{"lsgt", 94}, NamedKey{"ralt", 108},
    NamedKey{"backspace", 22},
};

KeyCode KeycodeOf(std::string_view name) {
    for (const NamedKey& key : NamedKeys)
        if (key.name == name) return key.keycode;
    // An unknown name throws out of Play, so a misspelt script stops instead of quietly pressing
    // nothing.
    throw std::invalid_argument("no key named " + std::string(name));
}

std::string WindowTitle(Display* display, Window window) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || name == nullptr) return {};
    std::string title(name);
    XFree(name);
    return title;
}

// Clients sit inside the window manager's frames, so the whole tree is searched.
Window FindIn(Display* display, Window window, const std::string& titleStart) {
    // A window is tested before its children, so the outermost match wins. An empty titleStart
    // would match the root itself.
    if (WindowTitle(display, window).starts_with(titleStart)) return window;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) found = FindIn(display, children[i], titleStart);
    if (children != nullptr) XFree(children);
    return found;
}

std::vector<Window> RootWindowList(Display* display, const char* property) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Window> windows;
    // The length counts 32-bit units, so at most 1024 windows are read. A property that is absent
    // or not of type WINDOW gives an empty list.
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, property, False), 0, 1024,
                           False, XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
        data != nullptr) {
        // Xlib hands over format 32 items as an array of long, even where a long has 64 bits, so
        // reading them as 32-bit integers would be wrong there.
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        windows.assign(ids, ids + items);
        XFree(data);
    }
    return windows;
}

}  // namespace

std::unique_ptr<DesktopRig> DesktopRig::Start(LineReceiver::Kind receiver, const std::vector<std::string>& options,
                                              std::string& error) {
    // The rig owns each part from the moment it exists, so every early return below tears down
    // what had already started.
    std::unique_ptr<DesktopRig> rig(new DesktopRig);
    rig->server_ = XvfbServer::Start(error);
    if (!rig->server_) return nullptr;
    rig->control_ = XOpenDisplay(rig->server_->DisplayName().c_str());
    rig->keyboard_ = PhysicalKeyboard::Open(rig->server_->DisplayName(), error);
    if (rig->control_ == nullptr || !rig->keyboard_) return nullptr;

    // The receiver first: it finds its window among the root's children,
    // before a window manager frames it.
    rig->receiver_ = LineReceiver::Start(receiver, rig->server_->DisplayName(), error);
    if (!rig->receiver_) return nullptr;

    rig->windowManager_ = std::make_unique<ChildProcess>(Spawn({"openbox"}, rig->Environment(), true));
    // A window manager sets this property on the root once it has taken charge, so its presence
    // shows that windows will now be managed.
    if (!WaitFor([&] { return !RootWindowList(rig->control_, "_NET_SUPPORTING_WM_CHECK").empty(); })) {
        error = "openbox did not start";
        return nullptr;
    }

    // Its standard error, with the tick reports, into a file.
    std::vector<std::string> argv{"sh", "-c", "exec \"$0\" \"$@\" 2>\"$DREV_LOG\"", DREV_KEYBOARD};
    // sh takes DREV_KEYBOARD as $0 and the options as "$@", so an option with blanks stays whole.
    // The exec puts the program in the shell's place, under the same process id.
    argv.insert(argv.end(), options.begin(), options.end());
    std::vector<std::string> env = rig->Environment();
    env.push_back("DREV_LOG=" + (rig->folder_.Path() / "program.log").string());
    rig->program_ = std::make_unique<ChildProcess>(SpawnAsJob(argv, env));
    if (!WaitFor([&] { return rig->Ticks() >= 1; })) {
        error = "drev-keyboard did not start: " + ReadFile(rig->folder_.Path() / "program.log");
        return nullptr;
    }

    const std::string title = receiver == LineReceiver::Kind::Xterm ? "drev-xterm-" : "drev-qt-";
    // The search stores its result in receiverWindow_ on each try. Activation is asked for again
    // on every pass, because the window manager answers in its own time and only
    // _NET_ACTIVE_WINDOW shows that it did.
    if (!WaitFor([&] { return (rig->receiverWindow_ = rig->FindWindow(title)) != 0; }) ||
        !WaitFor([&] {
            rig->Xdotool({"windowactivate", std::to_string(rig->receiverWindow_)});
            return rig->ActiveWindow() == rig->receiverWindow_;
        }) ||
        !rig->receiver_->Focus(rig->control_)) {
        error = "the receiving window did not get the focus";
        return nullptr;
    }
    return rig;
}

// The X clients go before the server, since Xlib by default exits a process whose server vanishes.
// control_ is a plain pointer closed by hand, still null if Start failed early. folder_ is
// destroyed after this body, so the log outlasts the program.
DesktopRig::~DesktopRig() {
    receiver_.reset();
    program_.reset();
    windowManager_.reset();
    keyboard_.reset();
    if (control_ != nullptr) XCloseDisplay(control_);
    server_.reset();
}

std::vector<std::string> DesktopRig::Environment() const {
    return {"DISPLAY=" + server_->DisplayName(), "QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=", "XDG_SESSION_TYPE=x11",
            "DREV_REPORT_TICKS=1000000000"};
}

// The first character decides how a token is read, and a token with no special start is a tap. For
// "[JK]" the brackets are cut off, keycodes 44 and 45 go down, two ticks pass, and both go up.
// Chord keys are looked up one character at a time, so longer names such as "space" cannot stand
// in brackets.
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
        } else if (token.front() == '(') {
            keyboard_->Tap(KeycodeOf(token.substr(1, token.size() - 2)));
            WaitForRest();
        } else if (token.front() == '+') {
            // The key stays down over the following tokens until a matching "-" token releases it.
            keyboard_->Press(KeycodeOf(token.substr(1)));
        } else if (token.front() == '-') {
            keyboard_->Release(KeycodeOf(token.substr(1)));
        } else {
            keyboard_->Tap(KeycodeOf(token));
        }
    }
}

// Two ticks reported after now: the program has read the keys pressed
// before them, since it reads its events between any two ticks.
void DesktopRig::WaitForTicks(int count) {
    // With 7 ticks in the log and a count of 2 this waits for the ninth; ticks reported before the
    // call do not count.
    const int wanted = Ticks() + count;
    WaitFor([&] { return Ticks() >= wanted; });
}

// A tick after now, and then none for a while: the program has read the
// keys let go, typed the chord and gone to sleep.
void DesktopRig::WaitForRest() {
    WaitForTicks(1);
    int ticks = Ticks();
    auto quietSince = std::chrono::steady_clock::now();
    // Every new tick restarts the 150 ms. If the last one is seen at 40 ms, the wait ends at the
    // first check after 190 ms.
    WaitFor([&] {
        if (const int now = Ticks(); now != ticks) {
            ticks = now;
            quietSince = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - quietSince > 150ms;
    });
}

// The whole log is read anew at each call. A log not yet created reads as empty and gives 0, so
// Start can poll before the shell has opened it.
int DesktopRig::Ticks() const {
    std::istringstream log(ReadFile(folder_.Path() / "program.log"));
    int ticks = 0;
    for (std::string line; std::getline(log, line);)
        if (line.starts_with("drev-keyboard: tick ")) ++ticks;
    return ticks;
}

std::vector<std::string> DesktopRig::Messages() const {
    std::istringstream log(ReadFile(folder_.Path() / "program.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        if (!line.starts_with("drev-keyboard: tick ") && !line.starts_with("QStandardPaths:")) lines.push_back(line);
    return lines;
}

int DesktopRig::EndProgram(int signal) { return program_->Signal(signal); }

Window DesktopRig::FindWindow(const std::string& titleStart) const {
    return FindIn(control_, DefaultRootWindow(control_), titleStart);
}

Window DesktopRig::ActiveWindow() const {
    const std::vector<Window> active = RootWindowList(control_, "_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active.front();
}

std::vector<Window> DesktopRig::Stacking() const { return RootWindowList(control_, "_NET_CLIENT_LIST_STACKING"); }

// The mask keeps the low 24 bits, so no colour can equal ~0ul, which stands for an image that
// could not be fetched.
unsigned long DesktopRig::Pixel(Window window, int x, int y) const {
    XImage* image = XGetImage(control_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

int DesktopRig::Xdotool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return Run(argv, Environment(), true);
}

}  // namespace drev::test
