// Whether the program's session is the one in front: told by logind
// (login_session_watch.h) or, outside any login session, by the console
// (console_vt_watch.h). Asked on the program's thread when Fd turns
// readable.
#pragma once

namespace drev {

class SessionActivity {
public:
    virtual ~SessionActivity() = default;
    // Readable after the session came to the front or left it.
    virtual int Fd() const = 0;
    // Whether it is in front now; empties Fd.
    virtual bool Active() = 0;
};

}  // namespace drev
