// Whether the login session this program runs in is the active one, as
// logind tells over the system D-Bus (the Active property of its session),
// so that the input devices it has taken can be given back while another
// user's session is in front: descriptors opened through the input group
// or an ACL still read the devices after a switch to another session.
//
// A thread of its own serves the D-Bus connection; the program's thread
// learns of a change by a descriptor turning readable, and asks Active().
#pragma once

#include "platform/session/activity_flag.h"
#include "platform/session/session_activity.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;

namespace drev {

class LoginSessionWatch final : public SessionActivity {
public:
    // Finds this process's session (logind's GetSessionByPID, else
    // XDG_SESSION_ID) and starts watching it. Null and a reason when there
    // is no logind to ask or no session.
    static std::unique_ptr<LoginSessionWatch> Start(std::string& whyNot);
    ~LoginSessionWatch() override;
    LoginSessionWatch(const LoginSessionWatch&) = delete;
    LoginSessionWatch& operator=(const LoginSessionWatch&) = delete;

    int Fd() const override { return activity_.Fd(); }
    bool Active() override { return activity_.Take(); }
    // The session's object path, for messages and tests.
    const std::string& SessionPath() const { return sessionPath_; }

private:
    LoginSessionWatch() = default;
    void Changed();  // on the watch thread

    GDBusConnection* bus_ = nullptr;
    GMainContext* context_ = nullptr;
    std::atomic<bool> stopping_{false};
    unsigned subscription_ = 0;
    std::string sessionPath_;
    ActivityFlag activity_;
    std::thread thread_;
};

}  // namespace drev
