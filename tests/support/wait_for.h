// Waiting on a condition instead of sleeping a fixed time: a test on a
// loaded machine goes on as soon as it can and gives up only late.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace drev::test {

// Waits until `done` holds, checking every 10 ms; false after the timeout.
inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace drev::test
