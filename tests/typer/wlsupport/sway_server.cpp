/*
 * Runs a headless sway for tests and starts programs beside it. Start makes two runtime folders,
 * launches sway and polls until its Wayland socket takes a connection and its control socket
 * answers. The rest builds on the paths found then: client environments carry the Wayland socket,
 * and Message talks over the control socket. Sway and the spawned programs go through Launch; the
 * spawned ones are kept in spawned_, and the destructor stops them before sway and removes the
 * folders last.
 */
#include "tests/typer/wlsupport/sway_server.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace drev::test {
namespace fs = std::filesystem;
namespace {

// Whom sway runs as when the tests run as root.
constexpr const char* CompositorUser = "nobody";

struct Account {
    uid_t uid;
    gid_t gid;
};

// Without root these are the test's own ids, so the chown in Start changes no owner and Launch
// keeps the user.
Account CompositorAccount() {
    if (geteuid() != 0) return {geteuid(), getegid()};
    const passwd* user = getpwnam(CompositorUser);
    return user != nullptr ? Account{user->pw_uid, user->pw_gid} : Account{65534, 65534};
}

std::string Entry(const char* name, const std::string& value) { return std::string(name) + "=" + value; }

std::string PathOfThisProcess() {
    const char* path = std::getenv("PATH");
    return path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
}

bool CanConnect(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating null: with a sun_path of 108 bytes, 107
    // characters fit and 108 are refused.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// The first file in `folder` whose name starts with `prefix` and does not
// end with `notSuffix`.
std::string FindEntry(const std::string& folder, const std::string& prefix, const std::string& notSuffix) {
    std::error_code ignored;
    // With the error code, a folder that cannot be read gives an empty loop and so an empty result
    // instead of an exception.
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && !(name.size() >= notSuffix.size() && name.ends_with(notSuffix)))
            return entry.path().string();
    }
    return {};
}

// `base` with the entries of `extra`, which replace those of the same name.
std::vector<std::string> Merge(std::vector<std::string> base, const std::vector<std::string>& extra) {
    for (const std::string& entry : extra) {
        // The name keeps its "=", so "HOME=" replaces "HOME=/a" but leaves "HOMEPAGE=b". Entries
        // of extra must therefore contain one.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(base, [&](const std::string& old) { return old.starts_with(name); });
        base.push_back(entry);
    }
    return base;
}

std::string Tail(const std::string& path) {
    const std::string text = ReadFile(path);
    return text.size() > 600 ? text.substr(text.size() - 600) : text;
}

// Only a child not yet collected is signalled: its process id, and the
// group it leads, cannot have passed to another process.
// The shell of a raw terminal: copies its input to `out` once `ready` is there.
std::string RawShell(const std::string& out, const std::string& ready) {
    // The ready file is made after stty, so whoever waits for it knows that echo and line editing
    // are off. Both paths stand in single quotes and must not contain any.
    return "stty raw -echo; : > '" + ready + "'; exec cat > '" + out + "'";
}

}  // namespace

// The shell runs as the compositor's user, who must be able to create both files beside `out`. On
// a timeout the terminal is stopped and -1 returned.
pid_t StartRawTerminal(SwayServer& server, const std::string& out) {
    const std::string ready = out + ".ready";
    const pid_t pid = server.SpawnAsCompositorUser({"foot", "sh", "-c", RawShell(out, ready)});
    if (pid > 0 && WaitFor([&] { return fs::exists(ready); }, std::chrono::seconds(20))) return pid;
    StopProcess(pid);
    return -1;
}

bool StartRawXterm(SwayServer& server, const std::string& out) {
    const std::string ready = out + ".ready";
    // The shell's quotes go inside double quotes of sway's exec command.
    return server.SpawnXClient("xterm -e sh -c \"" + RawShell(out, ready) + "\"") &&
           WaitFor([&] { return fs::exists(ready); }, std::chrono::seconds(20));
}

// Returns the raw wait status, or 0 for a pid that is not positive or was collected before. The
// signals go to the whole group, so the pid must lead one, as Launch arranges. A group that
// outlasts the grace period after SIGTERM gets SIGKILL.
int StopProcess(pid_t pid, std::chrono::milliseconds grace) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, WNOHANG) != 0) return status;
    kill(-pid, SIGTERM);
    if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, grace)) {
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    return status;
}

std::unique_ptr<SwayServer> SwayServer::Start(std::string& error, bool xwayland) {
    std::unique_ptr<SwayServer> server(new SwayServer);
    char folder[] = "/tmp/drev-sway-XXXXXX";
    char clientRuntime[] = "/tmp/drev-wayland-client-XXXXXX";
    if (mkdtemp(folder) == nullptr || mkdtemp(clientRuntime) == nullptr) {
        error = std::string("cannot make a runtime folder: ") + std::strerror(errno);
        return nullptr;
    }
    server->folder_ = folder;
    server->clientRuntime_ = clientRuntime;
    const Account account = CompositorAccount();
    fs::create_directory(server->folder_ + "/home");
    const std::string config = server->folder_ + "/config";
    std::ofstream(config) << (xwayland ? "xwayland enable\n" : "xwayland disable\n")
                          << "default_border none\n"
                             "focus_follows_mouse no\n";
    // The folders and the config were made by the test's user; sway must own its runtime folder to
    // create sockets there. The client folder stays with the test's user.
    for (const std::string& path : {server->folder_, server->folder_ + "/home", config})
        if (chown(path.c_str(), account.uid, account.gid) != 0) {
            error = "cannot give " + path + " to the compositor's user: " + std::strerror(errno);
            return nullptr;
        }

    // The sockets are not known yet, so sway's own environment names neither. The added entries
    // let it run with no screen, input device or GPU.
    const std::vector<std::string> environment = Merge(
        server->CompositorUserEnvironment(),
        {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"});
    const std::string log = server->folder_ + "/sway.log";
    server->pid_ = server->Launch({"sway", "-c", config}, environment, log, true);
    if (server->pid_ < 0) {
        error = "cannot start sway (is the sway package installed?)";
        return nullptr;
    }
    const bool up = WaitFor(
        [&] {
            // An early exit ends the wait at once instead of after 30 seconds. Setting pid_ to -1
            // tells the check below that this was no success, and keeps Kill from waiting for a
            // collected process.
            if (waitpid(server->pid_, nullptr, WNOHANG) == server->pid_) {
                server->pid_ = -1;
                return true;
            }
            server->socket_ = FindEntry(server->folder_, "wayland-", ".lock");
            server->controlSocket_ = FindEntry(server->folder_, "sway-ipc.", ".lock");
            std::string version;
            // A socket file can exist before sway serves it, hence the real connection and the
            // real request.
            return !server->socket_.empty() && !server->controlSocket_.empty() && CanConnect(server->socket_) &&
                   server->Message({"-t", "get_version"}, version);
        },
        std::chrono::seconds(30));
    if (!up || server->pid_ < 0) {
        // The log's tail is copied before the return, since destroying the server removes the
        // folder that holds it.
        error = "sway did not start: " + Tail(log);
        return nullptr;
    }
    return server;
}

SwayServer::~SwayServer() {
    for (pid_t pid : spawned_) StopProcess(pid);
    Kill();
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
    if (!clientRuntime_.empty()) fs::remove_all(clientRuntime_, ignored);
}

// Can be called repeatedly: pid_ becomes -1, and a sway that already ended is only collected, not
// signalled.
void SwayServer::Kill() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

// Once sway runs, its sockets too.
std::vector<std::string> SwayServer::CompositorUserEnvironment() const {
    std::vector<std::string> environment = {Entry("PATH", PathOfThisProcess()), "LC_ALL=C.UTF-8",
                                            Entry("XDG_RUNTIME_DIR", folder_), Entry("HOME", folder_ + "/home")};
    if (!socket_.empty()) environment.push_back(Entry("WAYLAND_DISPLAY", fs::path(socket_).filename().string()));
    if (!controlSocket_.empty()) environment.push_back(Entry("SWAYSOCK", controlSocket_));
    return environment;
}

// Clients run as the test's user with a runtime folder of their own, so WAYLAND_DISPLAY is the
// socket's full path; a bare name would be looked up in XDG_RUNTIME_DIR.
std::vector<std::string> SwayServer::ClientEnvironment() const {
    return {Entry("PATH", PathOfThisProcess()), "LC_ALL=C.UTF-8", Entry("XDG_RUNTIME_DIR", clientRuntime_),
            Entry("HOME", clientRuntime_), Entry("WAYLAND_DISPLAY", socket_)};
}

pid_t SwayServer::SpawnAsCompositorUser(const std::vector<std::string>& argv, const std::vector<std::string>& extra) {
    const std::vector<std::string> environment = Merge(CompositorUserEnvironment(), extra);
    // The number of programs spawned so far keeps the logs apart: a first foot writes foot-0.log,
    // a second foot-1.log.
    const std::string log = folder_ + "/" + fs::path(argv.front()).filename().string() + "-" +
                            std::to_string(spawned_.size()) + ".log";
    const pid_t pid = Launch(argv, environment, log, true);
    if (pid > 0) spawned_.push_back(pid);
    return pid;
}

pid_t SwayServer::Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra,
                        const std::string& log) {
    const pid_t pid = Launch(argv, Merge(ClientEnvironment(), extra), log, false);
    if (pid > 0) spawned_.push_back(pid);
    return pid;
}

// Sway starts the program, so there is no pid to return or to keep in spawned_. True means that
// swaymsg succeeded, not that the client is up.
bool SwayServer::SpawnXClient(const std::string& shellCommand) {
    std::string output;
    return Message({"exec", shellCommand}, output);
}

bool SwayServer::Message(const std::vector<std::string>& arguments, std::string& output) const {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    std::vector<std::string> args = {"swaymsg", "-s", controlSocket_};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) dup2(null, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // While the parent holds the write end, the read loop would never see the end of the output.
    // Reading to that end before waitpid also keeps swaymsg from blocking on a full pipe.
    close(out[1]);
    output.clear();
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Returns the child's pid, or -1 if fork fails. Later failures show only in the exit status: 126
// for the user or folder, 127 for a program that cannot be run.
pid_t SwayServer::Launch(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                         const std::string& log, bool asCompositorUser) {
    // Everything the child needs is made first: after fork() it may only
    // make system calls.
    const Account account = CompositorAccount();
    const bool dropUser = asCompositorUser && geteuid() == 0;
    const std::string folder = asCompositorUser ? folder_ : "/";
    const std::string output = log.empty() ? "/dev/null" : log;
    // The pointer arrays refer into these copies, which must not change before the exec.
    std::vector<std::string> args = argv, env = environment;
    std::vector<char*> argp, envp;
    for (std::string& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Its own process group, so that a terminal's signals stay with the test.
    setpgid(0, 0);
    // Opened before the user is dropped, so the log needs to be writable only for the test's user.
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
    }
    if (in >= 0) dup2(in, STDIN_FILENO);
    // The order matters: after setuid the process may no longer change its groups.
    if (dropUser && (setgroups(0, nullptr) != 0 || setgid(account.gid) != 0 || setuid(account.uid) != 0))
        _exit(126);
    if (chdir(folder.c_str()) != 0) _exit(126);
    execvpe(argp[0], argp.data(), envp.data());
    _exit(127);
}

}  // namespace drev::test
