/*
 * Starts a program with its own environment and output file, and polls it until it ends. Start
 * spawns it and hands the pid to the object; Wait, which Running calls with a zero timeout, reaps
 * it and keeps the result in status_. Once status_ is set the pid is not used again, and later
 * calls answer from the stored value.
 */
#include "child_process.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace drev::test {

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv,
                                                  const std::vector<std::string>& environment,
                                                  const std::string& outputPath) {
    std::vector<std::string> env;
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        // Only names are compared, so an inherited entry goes even if its value differs, and the
        // child does not see both.
        for (const std::string& own : environment) replaced |= nameOf(own) == nameOf(entry);
        if (!replaced) env.push_back(entry);
    }
    // "NAME=" has done its work by dropping the inherited entry above, so it is not passed on.
    for (const std::string& own : environment)
        if (own.back() != '=') env.push_back(own);

    // These pointers lead into argv and env, which must stay unchanged until posix_spawnp returns.
    // Both arrays end with a null pointer, as exec requires.
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Comes after the open, so that both streams share one file offset and do not overwrite each
    // other.
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args[0], &files, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0) return nullptr;
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid));
}

ChildProcess::~ChildProcess() {
    if (Running()) {
        Signal(SIGTERM);
        if (!Wait(std::chrono::seconds(10))) {
            Signal(SIGKILL);
            Wait(std::chrono::seconds(10));
        }
    }
}

void ChildProcess::Signal(int signal) {
    // After the child is reaped its pid may belong to another process, so nothing is sent then.
    if (!status_) kill(pid_, signal);
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int raw = 0;
        if (waitpid(pid_, &raw, WNOHANG) == pid_) {
            // A child ended by SIGTERM (15) gives 128 + 15 = 143.
            status_ = WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
            break;
        }
        // Checked after waitpid, so that a zero timeout still asks once.
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
}

bool ChildProcess::Running() { return !Wait(std::chrono::milliseconds(0)).has_value(); }

}  // namespace drev::test
