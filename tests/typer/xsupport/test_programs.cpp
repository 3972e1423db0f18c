/*
 * Starts, waits for and ends child processes, and offers the polling, window search and text
 * helpers that go with them. A pid from Spawn has to be reaped once, by Stop or by ChildProcess;
 * Run does both steps itself. WaitFor is the common polling loop, which Stop uses too.
 */
#include "test_programs.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string_view>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace drev::test {

pid_t Spawn(std::vector<std::string> args, std::vector<std::string> env, bool quiet) {
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (char** e = environ; *e; ++e) env.emplace_back(*e);  // the first of a name wins
    // Pointers are taken only once env is complete, since growing the vector moves its strings and
    // would leave earlier pointers dangling.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (quiet) posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp returns an error number, not -1, so any nonzero result means failure.
    const int failed = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    return failed ? -1 : pid;
}

int Run(std::vector<std::string> args, std::vector<std::string> env, bool quiet) {
    const pid_t pid = Spawn(std::move(args), std::move(env), quiet);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    // A child ended by a signal has no exit status and gives -1, like one that could not start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Stop(pid_t pid, std::chrono::milliseconds grace) {
    if (pid <= 0) return;
    int status = 0;
    // WNOHANG makes each try return at once, and a match also reaps the child. With a grace of 0
    // it is still tried once before SIGTERM.
    if (WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, grace)) return;
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) Signal(SIGKILL);
}

int ChildProcess::Signal(int signal) {
    int status = 0;
    // The wait blocks, so the signal must be one that ends the child. Clearing pid_ keeps the
    // destructor from signalling a number the system may have given to another process.
    if (pid_ > 0 && kill(pid_, signal) == 0 && waitpid(pid_, &status, 0) == pid_) pid_ = -1;
    return status;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

Window FindWindowNamed(Display* display, const std::string& name) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        XWindowAttributes attributes;
        // Only direct children of the root are searched. A window must be viewable, because
        // XSetInputFocus fails with BadMatch on one that is not.
        if (XFetchName(display, children[i], &title) && title && name == title &&
            XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            found = children[i];
        if (title) XFree(title);
    }
    if (children) XFree(children);
    return found;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty, so polling may begin before the file exists.
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string BracedText(const std::string& text) {
    std::string braced;
    for (char c : text) {
        // "a+b" becomes "a{+}b". Bytes of multi-byte UTF-8 characters are all above 0x7F and never
        // match these ASCII characters.
        if (std::string_view("+^%(){}[]~").find(c) != std::string_view::npos) braced += std::string("{") + c + "}";
        else braced += c;
    }
    return braced;
}

TemporaryFolder::TemporaryFolder() {
    char folder[] = "/tmp/drev-test-XXXXXX";
    // mkdtemp writes the final name into the array. On failure path_ stays empty, and the
    // destructor removes nothing.
    if (mkdtemp(folder)) path_ = folder;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace drev::test
