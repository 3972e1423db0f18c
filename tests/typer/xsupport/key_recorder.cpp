/*
 * Opens a focused X window and hands its connection to a background thread, which translates key
 * events and appends them to a list under mutex_. Waiting callers are woken through arrived_ and
 * get copies, while Take empties the list. The destructor wakes the thread through a pipe and
 * joins it before closing the connection it reads.
 */
#include "tests/typer/xsupport/key_recorder.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <utility>
#include <poll.h>
#include <unistd.h>

namespace drev::test {

std::unique_ptr<KeyRecorder> KeyRecorder::Start(const std::string& displayName, std::string& error) {
    std::unique_ptr<KeyRecorder> recorder(new KeyRecorder);
    recorder->display_ = XOpenDisplay(displayName.c_str());
    if (!recorder->display_) {
        error = "recorder cannot open " + displayName;
        return nullptr;
    }
    Display* d = recorder->display_;
    recorder->window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 400, 300, 0, 0, 0);
    XSelectInput(d, recorder->window_, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapRaised(d, recorder->window_);
    XEvent event;
    // The X server refuses the focus to a window that is not viewable, so the map must have
    // happened first.
    do XNextEvent(d, &event);
    while (event.type != MapNotify);
    XSetInputFocus(d, recorder->window_, RevertToParent, CurrentTime);
    // Load the keymap now, as a client does at start: loaded lazily at the
    // first key, it can miss a change made just before.
    XKeysymToKeycode(d, XK_a);
    XSync(d, False);
    if (pipe(recorder->wakeFd_) != 0) {
        error = "recorder cannot make a pipe";
        return nullptr;
    }
    // Started last, so that after a failed start the destructor finds no thread to join.
    recorder->thread_ = std::thread([r = recorder.get()] { r->Run(); });
    return recorder;
}

KeyRecorder::~KeyRecorder() {
    // Run sleeps in poll without a timeout; the byte in the pipe makes it return, so that join can
    // finish.
    if (thread_.joinable()) {
        (void)!write(wakeFd_[1], "x", 1);
        thread_.join();
    }
    for (int fd : wakeFd_)
        if (fd >= 0) close(fd);
    if (display_) XCloseDisplay(display_);
}

void KeyRecorder::Run() {
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
    for (;;) {
        // Empties Xlib's own queue before poll: events already read from the socket would not wake
        // it.
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == MappingNotify) {
                XRefreshKeyboardMapping(&event.xmapping);  // as every client does
                continue;
            }
            if (event.type != KeyPress && event.type != KeyRelease) continue;
            char buffer[16];
            KeySym keysym = NoSymbol;
            XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
            char utf8[8] = {};
            // Function keys keep an empty text: Return (0xFF0D) would otherwise give a carriage
            // return. Unicode keysyms start at 0x1000000 and do have text.
            if (keysym < 0xFF00 || keysym >= 0x1000000) xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(keysym), utf8, sizeof utf8);
            std::lock_guard lock(mutex_);
            events_.push_back({event.type == KeyPress, keysym, event.xkey.state, utf8,
                               std::chrono::steady_clock::now()});
            arrived_.notify_all();
        }
        poll(fds, 2, -1);
        if (fds[1].revents) return;
    }
}

KeyRecorder::Events KeyRecorder::WaitUntil(const std::function<bool(const Events&)>& done,
                                           std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // `done` runs with mutex_ held, so it must not call Take or Clear on this recorder.
    arrived_.wait_for(lock, timeout, [&] { return done(events_); });
    return events_;
}

bool KeyRecorder::AllReleased(const Events& events) {
    auto presses = std::count_if(events.begin(), events.end(), [](auto& e) { return e.press; });
    // Compares counts only, without pairing keys; an empty list passes.
    return events.size() == 2 * static_cast<std::size_t>(presses);
}

KeyRecorder::Events KeyRecorder::WaitForReleases(std::size_t presses, std::chrono::milliseconds timeout) {
    // For 3 presses, 6 events suffice only if 3 are releases; with 4 presses among them it waits
    // on. Events recorded earlier and not yet taken count too.
    return WaitUntil([&](const Events& events) { return events.size() >= 2 * presses && AllReleased(events); },
                     timeout);
}

std::vector<RecordedKey> KeyRecorder::Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
}

void KeyRecorder::Clear() { Take(); }

std::string KeyRecorder::Token(const RecordedKey& key) {
    std::string name;
    // Space, control characters and DEL go by keysym name. The cast keeps UTF-8 lead bytes above
    // 0x20 where char is signed.
    if (!key.text.empty() && static_cast<unsigned char>(key.text[0]) > 0x20 && key.text != "\x7f") {
        name = key.text;
    } else {
        const char* known = XKeysymToString(key.keysym);
        name = known ? known : "NoSymbol";
    }
    if (!key.press) return "~" + name;
    std::string prefix;
    if (key.state & ShiftMask) prefix += "S-";
    if (key.state & ControlMask) prefix += "C-";
    if (key.state & Mod1Mask) prefix += "A-";
    return prefix + name;
}

std::vector<std::string> KeyRecorder::Tokens(const std::vector<RecordedKey>& keys) {
    std::vector<std::string> tokens;
    for (const RecordedKey& key : keys) tokens.push_back(Token(key));
    return tokens;
}

}  // namespace drev::test
