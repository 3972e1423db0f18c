#include "tests/typer/xsupport/line_receiver.h"

#include <unistd.h>

#include <sstream>
#include <vector>

namespace drev::test {
namespace {

constexpr const char* FocusMark = "[focus]";

struct KindName {
    LineReceiver::Kind kind;
    const char* name;
    const char* titlePrefix;
};
constexpr KindName KindNames[] = {
    {LineReceiver::Kind::Xterm, "xterm", "drev-xterm-"},
    {LineReceiver::Kind::Qt, "Qt line edit", "drev-qt-"},
    {LineReceiver::Kind::Gtk3, "GTK 3 entry", "drev-gtk3-"},
    {LineReceiver::Kind::Gtk4, "GTK 4 entry", "drev-gtk4-"},
};

const KindName& NameOf(LineReceiver::Kind kind) {
    for (const KindName& known : KindNames)
        if (known.kind == kind) return known;
    return KindNames[0];
}

// Every line of the file that is no focus mark, and how many marks.
std::vector<std::string> Lines(const std::filesystem::path& file, std::size_t* focusMarks = nullptr) {
    std::istringstream text(ReadFile(file));
    std::vector<std::string> lines;
    std::size_t marks = 0;
    for (std::string line; std::getline(text, line);) {
        // With "ab\ncd" in the file, "ab" is kept and "cd" waits for a later read, so a
        // half-written line is never handed out.
        if (text.eof()) break;  // no line end yet: still being written
        if (line == FocusMark) ++marks;
        else lines.push_back(line);
    }
    if (focusMarks) *focusMarks = marks;
    return lines;
}

}  // namespace

std::unique_ptr<LineReceiver> LineReceiver::Start(Kind kind, const std::string& displayName, std::string& error) {
    std::unique_ptr<LineReceiver> receiver(new LineReceiver(kind));
    const std::filesystem::path folder = receiver->folder_.Path();
    const std::filesystem::path lines = folder / "lines", ready = folder / "ready";
    const std::string title = std::string(NameOf(kind).titlePrefix) + std::to_string(getpid()) + "-" +
                              folder.filename().string();
    const std::vector<std::string> env = {"DISPLAY=" + displayName, "LC_ALL=C.UTF-8", "GDK_BACKEND=x11",
                                          "NO_AT_BRIDGE=1", "GTK_A11Y=none"};
    if (kind == Kind::Xterm) {
        // The shell reads whole lines, as a program in a terminal does.
        const std::string shellLine = "stty -echo; : > '" + ready.string() +
                                      "'; while IFS= read -r line; do printf '%s\\n' \"$line\" >> '" +
                                      lines.string() + "'; done";
        receiver->pid_ = Spawn({"xterm", "-u8", "-xrm", "XTerm*utf8: 1", "-title", title, "-geometry",
                                "100x10+0+0", "-e", "sh", "-c", shellLine},
                               env, true);
    } else if (kind == Kind::Gtk3 || kind == Kind::Gtk4) {
        // The system's Python, which has the GTK bindings.
        receiver->pid_ = Spawn({"/usr/bin/python3", GTK_ENTRY_RECEIVER, kind == Kind::Gtk3 ? "3" : "4", title,
                                lines.string()},
                               env, true);
    } else {
#ifdef QT_LINE_RECEIVER
        receiver->pid_ = Spawn({QT_LINE_RECEIVER, title, lines.string()}, env, true);
#else
        error = "this build has no Qt line receiver (built without Qt)";
        return nullptr;
#endif
    }
    if (receiver->pid_ < 0) {
        error = std::string("cannot start the ") + receiver->Name();
        return nullptr;
    }
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) {
        error = "cannot open display " + displayName;
        return nullptr;
    }
    const bool up = WaitFor([&] { return (receiver->window_ = FindWindowNamed(display, title)) != 0; },
                            std::chrono::seconds(30)) &&
                    (kind != Kind::Xterm ||
                     WaitFor([&] { return std::filesystem::exists(ready); }, std::chrono::seconds(30)));
    XCloseDisplay(display);
    if (!up) {
        error = std::string("the ") + receiver->Name() + " did not start";
        return nullptr;
    }
    return receiver;
}

// Stop returns after the child has ended; folder_ is destroyed after this body, so the program no
// longer writes there when it is removed.
LineReceiver::~LineReceiver() { Stop(pid_); }

const char* LineReceiver::Name() const { return NameOf(kind_).name; }

std::size_t LineReceiver::FocusCount() const {
    std::size_t marks = 0;
    Lines(folder_.Path() / "lines", &marks);
    return marks;
}

bool LineReceiver::Focus(Display* control) {
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(control, &focused, &revert);
    const std::size_t before = FocusCount();
    if (focused == window_ && (kind_ == Kind::Xterm || before > 0)) return true;
    // The window is found by its title, which it may have before it is
    // mapped, and right after xterm has started the focus given to it does
    // not always stay there: every key typed then goes elsewhere. So the
    // focus is given until it has stayed on the viewable window from one
    // look to the next.
    int stayed = 0;
    const bool taken = WaitFor([&] {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(control, window_, &attributes) || attributes.map_state != IsViewable) {
            stayed = 0;
            return false;
        }
        XGetInputFocus(control, &focused, &revert);
        if (focused == window_) return ++stayed >= 2;
        stayed = 0;
        XSetInputFocus(control, window_, RevertToParent, CurrentTime);
        XSync(control, False);
        return false;
    }, std::chrono::seconds(10));
    if (!taken) return false;
    if (kind_ == Kind::Xterm) return true;  // xterm takes keys whether it has read the focus change or not
    return WaitFor([&] { return FocusCount() > before; }, std::chrono::seconds(10));
}

std::optional<std::string> LineReceiver::NextLine(std::chrono::milliseconds timeout) {
    std::vector<std::string> lines;
    // The file is read from its start on each try. After a timeout linesTaken_ is unchanged, so a
    // late line goes to the next call.
    if (!WaitFor([&] { return (lines = Lines(folder_.Path() / "lines")).size() > linesTaken_; }, timeout))
        return std::nullopt;
    return lines[linesTaken_++];
}

}  // namespace drev::test
