// A small X client for tests: owns a focused window on its own connection
// and records every key event it receives, translated as an ordinary
// client translates it (XLookupString with the event's state).
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace drev::test {

struct RecordedKey {
    bool press;
    KeySym keysym;
    unsigned int state;  // the modifiers before the event
    std::string text;    // what the client would insert, UTF-8
    std::chrono::steady_clock::time_point at;  // when the client read it
};

class KeyRecorder {
public:
    // Maps a window, gives it the focus and starts recording.
    static std::unique_ptr<KeyRecorder> Start(const std::string& displayName, std::string& error);
    ~KeyRecorder();

    using Events = std::vector<RecordedKey>;

    // Waits until `done` holds for the events so far, or the timeout has
    // passed; returns the events.
    Events WaitUntil(const std::function<bool(const Events&)>& done,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until at least `presses` presses and as many releases arrived.
    Events WaitForReleases(std::size_t presses, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    static bool AllReleased(const Events& events);
    std::vector<RecordedKey> Take();  // the events so far, forgotten here
    void Clear();

    // A readable form of one event: "~name" for a release, otherwise the
    // held modifiers ("S-", "C-", "A-") and the name. A keysym with a
    // printable character is written as that character.
    static std::string Token(const RecordedKey& key);
    static std::vector<std::string> Tokens(const std::vector<RecordedKey>& keys);

private:
    KeyRecorder() = default;
    void Run();

    Display* display_ = nullptr;
    Window window_ = 0;
    int wakeFd_[2] = {-1, -1};
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<RecordedKey> events_;
};

}  // namespace drev::test
