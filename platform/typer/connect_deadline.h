// A display server that accepts the connection and never answers (a
// stopped X server or compositor, a socket someone merely listens on) must
// not hang the program with no word: the connect and its first round trip
// run on a thread of their own, waited for a few seconds at most.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace drev {

inline constexpr std::chrono::seconds ConnectDeadline{5};

// What connect returned, or nullopt when it had not returned by the
// deadline: its thread is then left waiting on the silent server, and what
// it gets late goes to discard.
template <typename Connection>
std::optional<Connection> ConnectWithin(std::chrono::milliseconds deadline, std::function<Connection()> connect,
                                        std::function<void(Connection)> discard) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Connection> result;
        bool abandoned = false;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, connect = std::move(connect), discard = std::move(discard)] {
        Connection connection = connect();
        std::unique_lock lock(shared->mutex);
        if (shared->abandoned) {
            lock.unlock();
            if (discard) discard(std::move(connection));
            return;
        }
        shared->result = std::move(connection);
        shared->done.notify_one();
    }).detach();
    std::unique_lock lock(shared->mutex);
    if (!shared->done.wait_for(lock, deadline, [&] { return shared->result.has_value(); })) {
        shared->abandoned = true;
        return std::nullopt;
    }
    return std::move(shared->result);
}

}  // namespace drev
