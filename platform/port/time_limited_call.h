// A blocking system call cut short after a while: PPCLAIM waits for as long
// as another program holds the port, and the program must not hang at start.
//
// A POSIX timer aimed at the calling thread alone (SIGEV_THREAD_ID) sends
// it SIGALRM when the time is up, so the call returns EINTR in this thread
// and in no other. The program's own SIGALRM handler, its interval timer
// (alarm, setitimer) and the thread's signal mask are left as they were.
// Meant for one thread at a time.
#pragma once

#include <chrono>
#include <functional>

namespace drev {

// call returns its result, or -errno on failure. Returns what call
// returned; -ETIMEDOUT when the time limit cut it short; -EINTR when
// another signal did; -errno when no timer could be made (call is then not
// made, since nothing would end its wait).
int CallWithTimeLimit(std::chrono::milliseconds limit, const std::function<int()>& call);

}  // namespace drev
