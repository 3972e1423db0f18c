// The wayland backend end to end, on a private headless sway: drev-type
// types into a terminal (foot, reading raw bytes) and into a Qt widget on
// the Wayland platform, which records the keys and modifiers it gets.
// Every case is typed by a fresh drev-type, so every case is the first
// key-string of a new virtual keyboard.
#include "platform/typer/layout/compositor_keyboard.h"
#include "engine/text/cp1252.h"
#include "platform/typer/layout/session_keyboard.h"
#include "tests/typer/usupport/recording_typer.h"
#include "tests/typer/wlsupport/random_text.h"
#include "platform/typer/wayland/wayland_typer.h"
#include "tests/typer/wlsupport/sway_server.h"

#include <gtest/gtest.h>
#include <wayland-server-core.h>
#include <wayland-server-protocol.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace drev {
namespace {

using test::ReadFile;
using test::StopProcess;
using test::SwayServer;
using test::WaitFor;
using Tokens = std::vector<std::string>;

Tokens Plain(const std::string& key) { return {key, "~" + key}; }
Tokens Shifted(const std::string& key) { return {"Shift_L", "S-" + key, "~" + key, "~Shift_L"}; }
Tokens Join(std::initializer_list<Tokens> parts) {
    Tokens all;
    for (const Tokens& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct TypingCase {
    const char* name;
    const char* keyString;       // as on drev-type's command line, UTF-8
    const char* terminalBytes;   // what the raw terminal reads; nullptr: nothing to read
    Tokens widgetKeys;           // what the Qt widget gets; empty: the text is checked instead
    bool capsLock = false;       // the user's own keyboard has Caps Lock on
};

const std::vector<TypingCase>& Cases() {
    static const std::vector<TypingCase> cases = {
        {"plain text", "Hello, World! 123 x=y-1; \"q\" @#$&* <ok> `' |\\/?", "Hello, World! 123 x=y-1; \"q\" @#$&* <ok> `' |\\/?", {}},
        {"braced characters", "{}}{{}{~}{^}{%}{+}{(}{)}{[}{]}", "}{~^%+()[]", {}},
        {"Latin-1 symbols the US layout lacks", "\u00BD\u00A5\u00A3\u00A4\u00A7\u00B4\u00A8\u00FC\u00E5\u00E4"
                                                "\u00F6\u00DC\u00C5\u00C4\u00D6\u00A1\u00BF\u00E9\u00F1\u00DF"
                                                "\u00FF\u0178\u20AC\u2026\u00B5",
         "\u00BD\u00A5\u00A3\u00A4\u00A7\u00B4\u00A8\u00FC\u00E5\u00E4\u00F6\u00DC\u00C5\u00C4\u00D6\u00A1"
         "\u00BF\u00E9\u00F1\u00DF\u00FF\u0178\u20AC\u2026\u00B5", {}},
        {"Unicode beyond Windows-1252", "\u0416\u0449 \u03B1\u03A9 \u2192\u2211 \u4E2D\u6587 \U0001F600\U0001D11E",
         "\u0416\u0449 \u03B1\u03A9 \u2192\u2211 \u4E2D\u6587 \U0001F600\U0001D11E", {}},
        {"Caps Lock on", "Abc xyz \u00FC\u00DC", "Abc xyz \u00FC\u00DC", {}, true},
        {"Ctrl and Alt", "%(^(a))", "\x1b\x01", {"Alt_L", "A-Control_L", "C-A-a", "~a", "~Control_L", "~Alt_L"}},
        {"Ctrl group", "^(ac)", "\x01\x03", {"Control_L", "C-a", "~a", "C-c", "~c", "~Control_L"}},
        {"Shift and Ctrl group", "+(^({LEFT}))", "\x1b[1;6D",
         {"Shift_L", "S-Control_L", "S-C-Left", "~Left", "~Control_L", "~Shift_L"}},
        {"Ctrl over arrows", "^({UP}{RIGHT})", "\x1b[1;5A\x1b[1;5C",
         {"Control_L", "C-Up", "~Up", "C-Right", "~Right", "~Control_L"}},
        {"Shift over a named key", "+{F10}", "\x1b[21;2~", {"Shift_L", "S-F10", "~F10", "~Shift_L"}},
        {"capitals with Shift", " THE ", " THE ",
         Join({Plain("space"), Shifted("T"), Shifted("H"), Shifted("E"), Plain("space")})},
        {"modifier taps", "^", nullptr, Plain("Control_L")},
        {"Alt and Ctrl tapped", "%(^())", nullptr, {"Alt_L", "A-Control_L", "~Control_L", "~Alt_L"}},
        {"editing keys", "{BS}{TAB}{ENTER}{ESC}{INSERT}{DEL}{HOME}{END}{PGUP}{PGDN}",
         "\x7f\t\r\x1b\x1b[2~\x1b[3~\x1b[H\x1b[F\x1b[5~\x1b[6~",
         Join({Plain("BackSpace"), Plain("Tab"), Plain("Return"), Plain("Escape"), Plain("Insert"), Plain("Delete"),
               Plain("Home"), Plain("End"), Plain("Prior"), Plain("Next")})},
        {"function keys", "{F1}{F12}{F13}{F16}", "\x1bOP\x1b[24~\x1b[1;2P\x1b[1;2S",
         Join({Plain("F1"), Plain("F12"), Plain("F13"), Plain("F16")})},
        {"lock and other keys", "{HELP}{NUMLOCK}{SCROLLLOCK}{PRTSC}{CLEAR}", nullptr,
         Join({Plain("Help"), Plain("Num_Lock"), Plain("Scroll_Lock"), Plain("Print"), Plain("Clear")})},
    };
    return cases;
}

// Every line of a file from line `from` on.
std::vector<std::string> Lines(const std::string& path, std::size_t from = 0) {
    std::istringstream in(ReadFile(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return from < lines.size() ? std::vector<std::string>(lines.begin() + static_cast<long>(from), lines.end())
                               : std::vector<std::string>{};
}

bool Contains(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

bool AllReleased(const Tokens& keys) {
    std::size_t presses = 0;
    for (const std::string& key : keys) presses += key[0] != '~';
    return keys.size() == 2 * presses;
}

class WaylandTypingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        server_ = SwayServer::Start(error).release();
        ASSERT_NE(server_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(server_, nullptr); }

    // A file of this name that no earlier program of the test has written.
    std::string File(const std::string& name) {
        return server_->Folder() + "/" + std::to_string(++files_) + "-" + name;
    }

    // drev-type as a user runs it; its exit status (128 + signal when killed).
    int DrevType(const std::vector<std::string>& arguments, std::string* errors = nullptr) {
        std::vector<std::string> argv = {DREV_TYPE, "--backend", "wayland", "--"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const std::string log = File("drev-type.log");
        const pid_t pid = server_->Spawn(argv, {}, log);
        int status = 0;
        waitpid(pid, &status, 0);
        if (errors != nullptr) *errors = ReadFile(log);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Starts a program that writes `word` as a line of `log` once it is
    // ready; its own output goes to `output`.
    pid_t StartAndWait(const std::vector<std::string>& argv, const std::string& log, const std::string& word,
                       const std::string& output) {
        const pid_t pid = server_->Spawn(argv, {"QT_QPA_PLATFORM=wayland"}, output);
        EXPECT_TRUE(WaitFor([&] { return Contains(Lines(log), word); }, std::chrono::seconds(20)))
            << argv[0] << " did not say '" << word << "': " << ReadFile(output);
        return pid;
    }
    // A program that says `word` on its standard output once it is ready.
    pid_t StartAndWait(const std::vector<std::string>& argv, const std::string& log, const std::string& word) {
        return StartAndWait(argv, log, word, log);
    }

    pid_t StartUserKeyboard(const std::string& mode) {
        return StartAndWait({USER_KEYBOARD, mode}, File("user-keyboard-" + mode + ".log"), "ready");
    }


    struct Widget {
        pid_t pid;
        std::string log, text;
    };
    Widget StartWidget() {
        Widget widget{0, File("widget.log"), File("widget.text")};
        widget.pid = StartAndWait({QT_KEY_RECEIVER, "drev-test-widget", widget.log, widget.text}, widget.log, "focus",
                                  File("widget.out"));
        return widget;
    }

    // The key lines of the widget's log from line `from` on.
    static Tokens WidgetKeys(const Widget& widget, std::size_t from) {
        Tokens keys;
        for (const std::string& line : Lines(widget.log, from))
            if (!line.starts_with("mods ") && line != "focus") keys.push_back(line);
        return keys;
    }
    static std::string WidgetModifiers(const Widget& widget) {
        std::string last;
        for (const std::string& line : Lines(widget.log))
            if (line.starts_with("mods ")) last = line;
        return last;
    }

    void ExpectWholeAndConnected(pid_t receiver, const std::string& typedFile, unsigned seed);

    static SwayServer* server_;
    int files_ = 0;
};

SwayServer* WaylandTypingTest::server_ = nullptr;

// Each case is checked on its own bytes: a case that loses some does not
// spoil the next.
TEST_F(WaylandTypingTest, TheTerminalReadsEveryKeyStringByteForByte) {
    const std::string out = File("terminal.out");
    const pid_t terminal = test::StartRawTerminal(*server_, out);
    ASSERT_GT(terminal, 0) << "foot did not start";
    for (const TypingCase& c : Cases()) {
        if (c.terminalBytes == nullptr) continue;
        SCOPED_TRACE(c.name);
        const pid_t userKeyboard = c.capsLock ? StartUserKeyboard("capslock") : 0;
        const std::size_t before = ReadFile(out).size();
        const std::string expected = c.terminalBytes;
        EXPECT_EQ(DrevType({c.keyString}), 0);
        WaitFor([&] { return ReadFile(out).size() >= before + expected.size(); });
        EXPECT_EQ(ReadFile(out).substr(before), expected) << "key-string " << c.keyString;
        if (userKeyboard) StopProcess(userKeyboard);
    }
    StopProcess(terminal);
}

TEST_F(WaylandTypingTest, TheQtWidgetGetsTheKeysModifiersAndTextAsGiven) {
    const Widget widget = StartWidget();
    std::string text;  // the widget's text so far: the text cases come first
    for (const TypingCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const pid_t userKeyboard = c.capsLock ? StartUserKeyboard("capslock") : 0;
        const std::size_t from = Lines(widget.log).size();
        EXPECT_EQ(DrevType({c.keyString}), 0);
        if (c.widgetKeys.empty()) {
            text += c.terminalBytes;
            EXPECT_TRUE(WaitFor([&] { return ReadFile(widget.text).size() >= text.size(); }));
            EXPECT_EQ(ReadFile(widget.text), text) << "key-string " << c.keyString;
        } else {
            WaitFor([&] {
                const Tokens keys = WidgetKeys(widget, from);
                return keys.size() >= c.widgetKeys.size() && AllReleased(keys);
            });
            EXPECT_EQ(WidgetKeys(widget, from), c.widgetKeys) << "key-string " << c.keyString;
        }
        EXPECT_TRUE(WaitFor([&] { return WidgetModifiers(widget) == "mods none"; })) << WidgetModifiers(widget);
        if (userKeyboard) StopProcess(userKeyboard);
    }
    StopProcess(widget.pid);
}

// A long text with many characters outside the starting keymap, in one
// line: every character arrives, in order, and the receiver keeps its
// connection (one that reads more slowly than the keys come, as a GTK 4
// entry laying out its whole line at every key does, must not be
// disconnected by the compositor). Each receiver has a test of its own:
// each takes up to a minute.
void WaylandTypingTest::ExpectWholeAndConnected(pid_t receiver, const std::string& typedFile, unsigned seed) {
    ASSERT_GT(receiver, 0) << "the receiver did not start";
    const test::LongText text = test::RandomCp1252Text(10000, seed);
    EXPECT_EQ(DrevType({text.keyString}), 0);
    WaitFor([&] { return ReadFile(typedFile).size() >= text.utf8.size(); }, std::chrono::seconds(30));
    const std::string typed = ReadFile(typedFile);
    EXPECT_TRUE(typed == text.utf8) << typed.size() << " of " << text.utf8.size() << " bytes";
    EXPECT_EQ(waitpid(receiver, nullptr, WNOHANG), 0) << "the receiver ended";
    StopProcess(receiver);
}

TEST_F(WaylandTypingTest, TenThousandCharactersReachFootWhole) {
    const std::string out = File("long-terminal.out");
    ExpectWholeAndConnected(test::StartRawTerminal(*server_, out), out, 21);
}

TEST_F(WaylandTypingTest, TenThousandCharactersReachAGtk4EntryWhole) {
    const std::string log = File("gtk4-entry.log"), typedFile = File("gtk4-entry.text");
    ExpectWholeAndConnected(
        StartAndWait({"/usr/bin/python3", GTK4_ENTRY, typedFile, log}, log, "focus", File("gtk4-entry.out")),
        typedFile, 22);
}

TEST_F(WaylandTypingTest, TenThousandCharactersReachAQtWidgetWhole) {
    const Widget widget = StartWidget();
    ExpectWholeAndConnected(widget.pid, widget.text, 24);
}

// What the typer paces long texts by: the kernel shows how much the
// compositor's socket toward each of its clients holds unread, here a
// client that asked for the list of globals and reads none of it.
TEST_F(WaylandTypingTest, TheTyperSeesHowMuchEachClientOfTheCompositorHasNotRead) {
    setenv("WAYLAND_DISPLAY", server_->Socket().c_str(), 1);
    std::string error;
    const auto keyboard = OpenWaylandVirtualKeyboard(error);
    ASSERT_NE(keyboard, nullptr) << error;
    const auto unread = [&] {
        double most = 0;
        if (const auto buffers = keyboard->ClientBuffers())
            for (const ClientBuffer& buffer : *buffers) most = std::max(most, buffer.fill);
        return most;
    };
    ASSERT_TRUE(keyboard->ClientBuffers().has_value()) << "the kernel does not tell (sock_diag)";
    EXPECT_EQ(unread(), 0.0);

    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    server_->Socket().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // wl_display (object 1), request 1 (get_registry), 12 bytes, new object 2.
    const std::uint32_t getRegistry[3] = {1, (12u << 16) | 1u, 2};
    ASSERT_EQ(write(client, getRegistry, sizeof getRegistry), static_cast<ssize_t>(sizeof getRegistry));
    EXPECT_TRUE(WaitFor([&] { return unread() > 0; })) << "the unread globals are not seen";
    close(client);
    EXPECT_TRUE(WaitFor([&] { return unread() == 0; })) << "a client gone is still seen";
}

// 1,000 different characters in one key-string, seven keymaps' worth: each
// receiver gets the whole text, in order, and keeps its connection.
TEST_F(WaylandTypingTest, AThousandDifferentCharactersReachFootAndAGtk4EntryWhole) {
    const std::string text = test::RandomCjkText(1000, 23, true);
    const std::string out = File("distinct-terminal.out");
    const pid_t terminal = test::StartRawTerminal(*server_, out);
    ASSERT_GT(terminal, 0) << "foot did not start";
    EXPECT_EQ(DrevType({text}), 0);
    WaitFor([&] { return ReadFile(out).size() >= text.size(); }, std::chrono::seconds(30));
    EXPECT_TRUE(ReadFile(out) == text) << "foot: " << ReadFile(out).size() << " of " << text.size() << " bytes";
    EXPECT_EQ(waitpid(terminal, nullptr, WNOHANG), 0) << "foot ended";
    StopProcess(terminal);

    const std::string log = File("gtk4-distinct.log"), typedFile = File("gtk4-distinct.text");
    const pid_t entry =
        StartAndWait({"/usr/bin/python3", GTK4_ENTRY, typedFile, log}, log, "focus", File("gtk4-distinct.out"));
    EXPECT_EQ(DrevType({text}), 0);
    WaitFor([&] { return ReadFile(typedFile).size() >= text.size(); }, std::chrono::seconds(30));
    EXPECT_TRUE(ReadFile(typedFile) == text) << "GTK 4: " << ReadFile(typedFile).size() << " of " << text.size() << " bytes";
    EXPECT_EQ(waitpid(entry, nullptr, WNOHANG), 0) << "the GTK 4 entry ended";
    StopProcess(entry);
}

// Stopped in the middle of "+(ab)" with Shift and A down, while the user's
// own keyboard is on the seat too: each termination signal lets go of both
// keys and of the Shift state before the process ends by it. (The
// compositor lets go of the keys of a keyboard that disappears, but not of
// its modifier state: without the release Shift stays on in the widget.)
TEST_F(WaylandTypingTest, ASignalInTheMiddleOfTypingLeavesNoKeyDown) {
    const pid_t userKeyboard = StartUserKeyboard("idle");
    const Widget widget = StartWidget();
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        const std::size_t from = Lines(widget.log).size();
        const std::string log = File("hold-helper.log");
        const pid_t helper = StartAndWait({WAYLAND_HOLD_HELPER, "+(ab)", "2"}, log, "holding");
        EXPECT_TRUE(WaitFor([&] { return WidgetKeys(widget, from) == Tokens{"Shift_L", "S-A"}; }))
            << ::testing::PrintToString(WidgetKeys(widget, from));
        kill(helper, signal);
        int status = 0;
        waitpid(helper, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_TRUE(WaitFor([&] { return AllReleased(WidgetKeys(widget, from)); }))
            << ::testing::PrintToString(WidgetKeys(widget, from));
        EXPECT_EQ(WidgetKeys(widget, from), (Tokens{"Shift_L", "S-A", "~A", "~Shift_L"}));
        EXPECT_TRUE(WaitFor([&] { return WidgetModifiers(widget) == "mods none"; })) << WidgetModifiers(widget);
    }
    StopProcess(widget.pid);
    StopProcess(userKeyboard);
}

// What sway does when a typer is killed outright (SIGKILL) with keys down:
// it releases them itself, so the application sees no key stuck.
TEST_F(WaylandTypingTest, TheCompositorReleasesTheKeysOfATyperKilledOutright) {
    const Widget widget = StartWidget();
    const std::size_t from = Lines(widget.log).size();
    const std::string log = File("hold-helper-killed.log");
    const pid_t helper = StartAndWait({WAYLAND_HOLD_HELPER, "+(ab)", "2"}, log, "holding");
    EXPECT_TRUE(WaitFor([&] { return WidgetKeys(widget, from) == Tokens{"Shift_L", "S-A"}; }));
    kill(helper, SIGKILL);
    waitpid(helper, nullptr, 0);
    EXPECT_TRUE(WaitFor([&] { return AllReleased(WidgetKeys(widget, from)); }))
        << ::testing::PrintToString(WidgetKeys(widget, from));
    StopProcess(widget.pid);
}

// The compositor going away while the typer is open: typing ends with one
// line saying so, and nothing hangs.
TEST(WaylandTyperOnItsOwnCompositor, TheCompositorGoingAwayEndsTypingWithOneLine) {
    std::string error;
    auto server = SwayServer::Start(error);
    ASSERT_NE(server, nullptr) << error;
    setenv("WAYLAND_DISPLAY", server->Socket().c_str(), 1);
    auto typer = WaylandTyper::Open(error);
    ASSERT_NE(typer, nullptr) << error;
    typer->Perform(ReadKeyString("a").actions);
    server->Kill();
    try {
        typer->Perform(ReadKeyString("+(bc)").actions);
        ADD_FAILURE() << "typing went on without a compositor";
    } catch (const std::runtime_error& failure) {
        const std::string what = failure.what();
        EXPECT_NE(what.find("Wayland compositor"), std::string::npos) << what;
        EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
    typer.reset();  // nothing is left to release, and nothing hangs
}

// A compositor that stops taking keys in the middle of a long text (here
// stopped by SIGSTOP): the typer cannot deliver, and says so with one line
// and exit status 1 instead of ending as if all had arrived.
TEST(WaylandTyperOnItsOwnCompositor, ACompositorThatStopsTakingKeysEndsTypingWithOneLine) {
    std::string error;
    auto server = SwayServer::Start(error);
    ASSERT_NE(server, nullptr) << error;
    const std::string out = server->Folder() + "/terminal.out";
    const pid_t terminal = test::StartRawTerminal(*server, out);
    ASSERT_GT(terminal, 0) << "foot did not start";
    const std::string log = server->Folder() + "/drev-type-stalled.log";
    const test::LongText text = test::RandomCp1252Text(20000, 23);
    const pid_t typer = server->Spawn({DREV_TYPE, "--backend", "wayland", "--", text.keyString}, {}, log);
    // Well inside the text, which takes minutes.
    ASSERT_TRUE(WaitFor([&] { return ReadFile(out).size() > 100; }));
    kill(server->Pid(), SIGSTOP);
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(typer, &status, WNOHANG) == typer; }, std::chrono::seconds(30));
    kill(server->Pid(), SIGCONT);
    ASSERT_TRUE(ended) << "the typer went on waiting";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    const std::string errors = ReadFile(log);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("Wayland compositor has not"), std::string::npos) << errors;
}

// A Wayland compositor that offers a seat and nothing else, on a socket of
// its own, run on a thread of the test.
class BareCompositor {
public:
    BareCompositor() : display_(wl_display_create()) {
        char folder[] = "/tmp/drev-bare-compositor-XXXXXX";
        folder_ = mkdtemp(folder);
        socket_ = folder_ + "/wayland-bare";
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_.c_str());
        bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        listen(fd, 8);
        wl_display_add_socket_fd(display_, fd);
        wl_global_create(display_, &wl_seat_interface, 1, nullptr,
                         [](wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
                             wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
                         });
        thread_ = std::thread([this] { wl_display_run(display_); });
    }
    ~BareCompositor() {
        wl_display_terminate(display_);
        thread_.join();
        wl_display_destroy(display_);
        std::filesystem::remove_all(folder_);
    }
    const std::string& Socket() const { return socket_; }

private:
    wl_display* display_;
    std::string folder_, socket_;
    std::thread thread_;
};

TEST_F(WaylandTypingTest, NoWaylandSessionOrNoProtocolGetsOneLineAndStatusOne) {
    const BareCompositor bare;
    const struct {
        const char* name;
        std::vector<std::string> environment;
        const char* mentions;
    } cases[] = {
        {"no WAYLAND_DISPLAY", {"WAYLAND_DISPLAY="}, "WAYLAND_DISPLAY is not set"},
        {"no compositor there", {"WAYLAND_DISPLAY=/nonexistent/wayland-9"}, "/nonexistent/wayland-9"},
        {"compositor without the protocol", {"WAYLAND_DISPLAY=" + bare.Socket()}, "zwp_virtual_keyboard_manager_v1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv = {DREV_TYPE, "--backend", "wayland", "a"};
        const std::string log = File("drev-type-error.log");
        const pid_t pid = server_->Spawn(argv, c.environment, log);
        int status = 0;
        waitpid(pid, &status, 0);
        const std::string errors = ReadFile(log);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_EQ(errors.rfind("drev-type: ", 0), 0u) << errors;
        EXPECT_NE(errors.find(c.mentions), std::string::npos) << errors;
        EXPECT_NE(errors.find("xtest"), std::string::npos) << errors;
        EXPECT_NE(errors.find("uinput"), std::string::npos) << errors;
    }
}

// The uinput typer's layout on a wlroots compositor: the keymap the
// compositor sends its clients, also to one without a window, and a new
// one when another keyboard of the seat becomes the one in use.
TEST(CompositorKeyboardOnSway, ReadsTheSeatsKeymapAndFollowsItsChanges) {
    std::string error;
    auto server = SwayServer::Start(error);
    ASSERT_NE(server, nullptr) << error;
    const auto startKeyboard = [&](const std::string& mode, const std::string& layout) {
        const std::string log = server->Folder() + "/user-keyboard-" + layout + ".log";
        const pid_t pid = server->Spawn({USER_KEYBOARD, mode, layout}, {}, log);
        EXPECT_TRUE(WaitFor([&] { return ReadFile(log).find("ready") != std::string::npos; })) << ReadFile(log);
        return pid;
    };
    const auto layoutsOf = [](const CompositorKeyboard& keyboard) {
        const auto session = KeyboardFromCompositor({keyboard.KeymapText(), keyboard.Group(), nullptr});
        return session ? session->LayoutNames() : "(does not compile)";
    };
    setenv("WAYLAND_DISPLAY", server->Socket().c_str(), 1);
    EXPECT_EQ(CompositorKeyboard::Connect(), nullptr) << "a seat without a keyboard has no keymap";
    const pid_t german = startKeyboard("idle", "de");
    std::shared_ptr<CompositorKeyboard> keyboard = CompositorKeyboard::Connect();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(layoutsOf(*keyboard), "German");
    EXPECT_FALSE(keyboard->Poll());

    // The typer for it: z is where a US keyboard has y; then, with the
    // French keymap, a is where a US keyboard has q.
    const auto session = KeyboardFromCompositor({keyboard->KeymapText(), keyboard->Group(), keyboard});
    ASSERT_TRUE(session);
    drev::testing::RecordingTyper typing(*session);
    const auto pressed = [&] {
        std::vector<int> codes;
        for (const input_event& e : typing.written)
            if (e.type == EV_KEY && e.value == 1) codes.push_back(e.code);
        typing.written.clear();
        return codes;
    };
    typing.Type("z");
    EXPECT_EQ(pressed(), std::vector<int>{KEY_Y});

    const pid_t french = startKeyboard("capslock", "fr");  // its key makes it the keyboard in use
    // Each key-string asks for news first; the keymap may be on its way.
    EXPECT_TRUE(WaitFor([&] {
        typing.Type("a");
        return pressed() == std::vector<int>{KEY_Q};
    })) << typing.Typer().Layout().Session().Describe();
    EXPECT_EQ(layoutsOf(*keyboard), "French");
    StopProcess(french);
    StopProcess(german);
    unsetenv("WAYLAND_DISPLAY");
}

// X clients under XWayland read the keys with XWayland's copy of the
// typer's keymap: it must accept that keymap, or the spare keys arrive as
// the keypad and function keys of its default one.
TEST(WaylandTypingUnderXwayland, AnXtermGetsEveryCharacterAndModifier) {
    std::string error;
    auto server = SwayServer::Start(error, true);
    ASSERT_NE(server, nullptr) << error;
    const std::string out = server->Folder() + "/xterm.out";
    ASSERT_TRUE(test::StartRawXterm(*server, out)) << "xterm did not start under XWayland";
    // Every Latin-1 letter and sign: more than the first group holds.
    std::string latin1;
    for (int byte = 0xA1; byte <= 0xFF; ++byte) latin1 += static_cast<char>(byte);
    latin1 = Cp1252ToUtf8(latin1);
    const std::string log = server->Folder() + "/drev-type.log";
    const pid_t pid = server->Spawn(
        {DREV_TYPE, "--backend", "wayland", "--", "aQ \u20AC" + latin1 + " ^(c)+(z){ENTER}"}, {}, log);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(log);
    const std::string expected = "aQ \u20AC" + latin1 + " \x03Z\r";
    WaitFor([&] { return ReadFile(out).size() >= expected.size(); });
    EXPECT_EQ(ReadFile(out), expected);
}

}  // namespace
}  // namespace drev
