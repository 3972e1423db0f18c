/*
 * Starts and reaps child programs for the tests, and also finds windows by title, escapes
 * key-strings and manages a scratch folder. Both spawn functions share one helper, and the pid
 * they return stays a zombie until something here or in the caller waits for it. Failures come
 * back as -1, 0 or an empty path.
 */
#include "tests/typer/xsupport/test_programs.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace drev::test {

namespace {

pid_t SpawnWith(std::vector<std::string> args, std::vector<std::string> env, bool quiet, bool ownGroup) {
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // All strings must be in place before the next loop takes their addresses: growing the vector
    // later could move them and leave dangling pointers.
    for (char** e = environ; *e; ++e) env.emplace_back(*e);  // the first of a name wins
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (quiet) posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = 0;
    // Returns an error number directly, so any nonzero value means failure.
    const int failed = posix_spawnp(&pid, argv[0], &files, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    return failed ? -1 : pid;
}

}  // namespace

pid_t Spawn(std::vector<std::string> args, std::vector<std::string> env, bool quiet) {
    return SpawnWith(std::move(args), std::move(env), quiet, false);
}

pid_t SpawnAsJob(std::vector<std::string> args, std::vector<std::string> env) {
    return SpawnWith(std::move(args), std::move(env), false, true);
}

int Run(std::vector<std::string> args, std::vector<std::string> env, bool quiet) {
    const pid_t pid = Spawn(std::move(args), std::move(env), quiet);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    // Exit code 3 gives 3; death by a signal gives -1, just like a failed start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Stop(pid_t pid, std::chrono::milliseconds grace) {
    // kill() treats 0 and negative pids as process groups, and -1 as every process it may signal.
    if (pid <= 0) return;
    int status = 0;
    if (WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, grace)) return;
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) Signal(SIGKILL);
}

int ChildProcess::Signal(int signal) {
    int status = 0;
    // The pid is forgotten only once reaped, so the destructor cannot kill an unrelated process
    // that reuses the number.
    if (pid_ > 0 && kill(pid_, signal) == 0 && waitpid(pid_, &status, 0) == pid_) pid_ = -1;
    return status;
}

Window FindWindowNamed(Display* display, const std::string& name) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        XWindowAttributes attributes;
        // Only direct children of the root are examined, so a window reparented into a frame is
        // not found.
        if (XFetchName(display, children[i], &title) && title && name == title &&
            XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            found = children[i];
        if (title) XFree(title);
    }
    if (children) XFree(children);
    return found;
}

std::string BracedText(const std::string& text) {
    std::string braced;
    for (char c : text) {
        // "a+b" becomes "a{+}b"; bytes of multi-byte UTF-8 characters never match these ASCII
        // ones.
        if (std::string_view("+^%(){}[]~").find(c) != std::string_view::npos) braced += std::string("{") + c + "}";
        else braced += c;
    }
    return braced;
}

TemporaryFolder::TemporaryFolder() {
    // mkdtemp writes the final name into this array, so it must be modifiable.
    char folder[] = "/tmp/drev-test-XXXXXX";
    if (mkdtemp(folder)) path_ = folder;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace drev::test
