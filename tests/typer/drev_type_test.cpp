// drev-type as a user runs it: arguments in, lines and an exit status out.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// What one run of the program left behind. DrevType fills both strings through Drain first and the
// status through Wait last.
struct Outcome {
    std::string out;
    std::string err;
    // The -1 marks a run not yet waited for: Wait yields 0 to 255 for an exit and more than 128
    // for a signal, so the two cannot be confused.
    int status = -1;  // exit status, or 128 + signal
};

// Starts drev-type with the arguments and an environment of its own.
pid_t Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            int outFd, int errFd) {
    // The program's own path comes first, as argv[0]. The arrays only borrow the characters of the
    // caller's strings, so those strings must stay alive and unchanged until posix_spawn returns.
    // The casts are there because its parameter type is an array of non-const char pointers.
    std::vector<char*> argv{const_cast<char*>(DREV_TYPE)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // This list replaces the test's own environment entirely. A DISPLAY set in the developer's
    // session therefore cannot reach the child and change which backend it picks.
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The duplicates made here do not inherit close-on-exec, so the child keeps them as its stdout
    // and stderr, while the O_CLOEXEC pipe ends they came from vanish when the program starts.
    posix_spawn_file_actions_adddup2(&files, outFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files, errFd, STDERR_FILENO);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, hence the comparison with 0. EXPECT is used
    // because the ASSERT macros return without a value and do not compile in a function that
    // returns one.
    EXPECT_EQ(posix_spawn(&pid, DREV_TYPE, &files, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// Blocks until the child has ended and reaps it, so it can be called once per pid. A death by
// signal is mapped as a shell does it: SIGTERM is 15, which gives 143.
int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Reads both pipes to their end.
void Drain(int outFd, int errFd, Outcome& run) {
    // Both pipes are polled together because a child that fills one pipe while the test waits on
    // the other would block, and neither side would move again. The function takes over both
    // descriptors and closes each one at its end.
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* texts[2] = {&run.out, &run.err};
    int open = 2;
    // The 10000 milliseconds limit one silence, not the whole run: each arrival of data starts the
    // wait afresh.
    while (open > 0 && poll(fds, 2, 10000) > 0) {
        for (int k = 0; k < 2; ++k) {
            // poll skips a negative descriptor and sets its revents to 0, so a pipe already closed
            // stays in the array without being read again. A hang-up without data still sets
            // revents and leads to the read that finds the end.
            if (fds[k].fd < 0 || fds[k].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
            if (n > 0) texts[k]->append(buffer, static_cast<std::size_t>(n));
            else { close(fds[k].fd); fds[k].fd = -1; --open; }
        }
    }
}

const std::vector<std::string> NoDisplay = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};

Outcome DrevType(const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment = NoDisplay) {
    int out[2], err[2];
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
    const pid_t pid = Start(arguments, environment, out[1], err[1]);
    // The parent's copies of the write ends must go before Drain. While one is open, the pipe
    // never reports its end, even after the child has exited, and Drain would sit out its timeout.
    close(out[1]);
    close(err[1]);
    Outcome run;
    Drain(out[0], err[0], run);
    // Waiting comes after draining. In the other order, a child with more output than a pipe holds
    // would block in its write and never exit.
    run.status = Wait(pid);
    return run;
}

struct PrintCase {
    std::vector<std::string> arguments;
    const char* lines;
};

class PrintBackend : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintBackend, WritesTheActionsOfEveryArgument) {
    std::vector<std::string> arguments{"--backend", "print"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const Outcome run = DrevType(arguments);
    EXPECT_EQ(run.out, GetParam().lines);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Contract, PrintBackend, testing::Values(
    PrintCase{{"%(^(a))", "{}}"},
              "down Alt\ndown Ctrl\nchar U+0061\nup Ctrl\nup Alt\nchar U+007D\n"},
    PrintCase{{"", "A", ""}, "char U+0041\n"},
    PrintCase{{"+(^({LEFT}))"}, "down Shift\ndown Ctrl\nkey LEFT\nup Ctrl\nup Shift\n"},
    PrintCase{{"%(^())", "^"}, "down Alt\ndown Ctrl\nup Ctrl\nup Alt\ndown Ctrl\nup Ctrl\n"},
    // UTF-8 on the command line: any Unicode character, beyond the BMP too.
    PrintCase{{"ü½€"}, "char U+00FC\nchar U+00BD\nchar U+20AC\n"},
    PrintCase{{"Жщ", "+(→)😀"}, "char U+0416\nchar U+0449\ndown Shift\nchar U+2192\nup Shift\nchar U+1F600\n"},
    // "-" alone is a hyphen; after "--" even "-x" and "--help" are key-strings.
    PrintCase{{"-"}, "char U+002D\n"},
    // The control characters that are keys pass the check.
    PrintCase{{"\t\n\r\b\x1B\x7F"}, "char U+0009\nchar U+000A\nchar U+000D\nchar U+0008\nchar U+001B\nchar U+007F\n"},
    PrintCase{{"--", "-x", "--help"},
              "char U+002D\nchar U+0078\nchar U+002D\nchar U+002D\nchar U+0068\nchar U+0065\n"
              "char U+006C\nchar U+0070\n"}));

TEST(DrevType, BackendOptionMayFollowTheKeyStringsOrUseEquals) {
    EXPECT_EQ(DrevType({"a", "--backend", "print"}).out, "char U+0061\n");
    EXPECT_EQ(DrevType({"--backend=print", "{TAB}"}).out, "key TAB\n");
}

struct RefusedCase {
    std::vector<std::string> keyStrings;
    // The whole of stderr, compared exactly, including the final newline.
    const char* message;
};

class RefusedKeyString : public testing::TestWithParam<RefusedCase> {};

// Nothing at all is typed, not even the arguments before the refused one.
TEST_P(RefusedKeyString, TypesNothingAndSaysWhereOnOneLine) {
    std::vector<std::string> arguments{"--backend", "print"};
    arguments.insert(arguments.end(), GetParam().keyStrings.begin(), GetParam().keyStrings.end());
    const Outcome run = DrevType(arguments);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, GetParam().message);
    // Status 2 stands for input that was refused; a backend that cannot start gives 1.
    EXPECT_EQ(run.status, 2);
}

INSTANTIATE_TEST_SUITE_P(Contract, RefusedKeyString, testing::Values(
    // With several key-strings the refused one is named by its number; its
    // text is not repeated, however long it is.
    RefusedCase{{"a", "ab{FOO}", "c"}, "drev-type: key-string 2: unknown key name \"{FOO}\" (at character 3)\n"},
    RefusedCase{{"^(a"}, "drev-type: the group opened by \"(\" is never closed by \")\" (at character 2)\n"},
    RefusedCase{{"x~"}, "drev-type: a bare \"~\" must be written {~} (at character 2)\n"},
    // Positions count characters, not bytes.
    RefusedCase{{"üü{"}, "drev-type: \"{\" has no \"}\" after it; write {{} for the character (at character 3)\n"},
    RefusedCase{{"{ÜBER}"}, "drev-type: unknown key name \"{ÜBER}\" (at character 1)\n"},
    RefusedCase{{"жж~"}, "drev-type: a bare \"~\" must be written {~} (at character 3)\n"},
    // What the argument holds is shown escaped, so the message stays one
    // line of plain text: newline, ESC, C1 controls, bytes that are not UTF-8.
    RefusedCase{{"a\xFF"}, "drev-type: the text is not valid UTF-8: byte 0xFF is never part of UTF-8 (at character 2)\n"},
    RefusedCase{{"a\x80"},
                "drev-type: the text is not valid UTF-8: byte 0x80 continues a UTF-8 character that never began "
                "(at character 2)\n"},
    RefusedCase{{"ж\xED\xA0\x80"},
                "drev-type: the text is not valid UTF-8: U+D800 is a surrogate, not a character (at character 2)\n"},
    RefusedCase{{"\x1B[2J"}, "drev-type: a bare \"[\" must be written {[} (at character 2)\n"},
    RefusedCase{{"{F1\x1B}"}, "drev-type: unknown key name \"{F1\\x1B}\" (at character 1)\n"},
    RefusedCase{{"{\xC2\x85\xC2\x85}"}, "drev-type: unknown key name \"{\\u0085\\u0085}\" (at character 1)\n"},
    // A control character that stands for no key would be typed as
    // nothing: refused, plain or braced, C0 or C1, named by its code.
    RefusedCase{{"a\x01" "b"},
                "drev-type: the control character U+0001 stands for no key; of the control characters only tab, "
                "line feed, carriage return, backspace, escape and delete are typed (as their keys) "
                "(at character 2)\n"},
    RefusedCase{{"x", "\t\n{\x1F}"},
                "drev-type: key-string 2: the control character U+001F stands for no key; of the control "
                "characters only tab, line feed, carriage return, backspace, escape and delete are typed (as "
                "their keys) (at character 4)\n"},
    RefusedCase{{"\xC3\xBC\xC2\x9B"},
                "drev-type: the control character U+009B stands for no key; of the control characters only tab, "
                "line feed, carriage return, backspace, escape and delete are typed (as their keys) "
                "(at character 2)\n"}));

// Only the first line of stderr matters here; its form is checked per case.
struct MistakeCase {
    std::vector<std::string> arguments;
    const char* mentions;
};

class CommandLineMistake : public testing::TestWithParam<MistakeCase> {};

TEST_P(CommandLineMistake, GetsOneLineAndStatusTwo) {
    const Outcome run = DrevType(GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // This has to stop the test. On an empty string find gives npos and size() - 1 wraps round to
    // the same value, so the next check would pass.
    ASSERT_FALSE(run.err.empty());
    // The first newline is also the last character, so there is exactly one line and it is
    // complete.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(run.err.rfind("drev-type: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(GetParam().mentions), std::string::npos) << run.err;
}

// Control characters in a wrong option or backend name come back escaped: the raw newline of
// "-x\ny" would otherwise split the message in two.
INSTANTIATE_TEST_SUITE_P(Options, CommandLineMistake, testing::Values(
    MistakeCase{{"-x", "a"}, "'-x'"},
    MistakeCase{{"--backend"}, "'--backend'"},
    MistakeCase{{"--backend", "xdotool", "a"}, "'xdotool'"},
    MistakeCase{{"--backend", "print"}, "KEYSTRING"},
    MistakeCase{{"-x\ny", "a"}, "'-x\\ny'"},
    MistakeCase{{"--backend", "\x1B]0;title\a", "a"}, "'\\x1B]0;title\\x07'"},
    MistakeCase{{}, "KEYSTRING"}));

TEST(DrevType, HelpAndVersion) {
    const Outcome version = DrevType({"--version"});
    EXPECT_EQ(version.out, "drev-type " DREV_VERSION "\n");
    EXPECT_EQ(version.status, 0);
    const Outcome help = DrevType({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: drev-type [--backend print|xtest|uinput|wayland] [--] KEYSTRING...\n", 0), 0u);
    EXPECT_NE(help.out.find("drev-type --backend print '%(^(a))' '{}}'"), std::string::npos);
}

// Help or version that cannot be written is a failure, with one line.
TEST(DrevType, HelpAndVersionToAFullDeviceFail) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(full, 0);
        int err[2];
        ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
        const pid_t pid = Start({option}, NoDisplay, full, err[1]);
        close(full);
        close(err[1]);
        Outcome run;
        int none[2];
        ASSERT_EQ(pipe2(none, O_CLOEXEC), 0);
        close(none[1]);
        Drain(none[0], err[0], run);
        EXPECT_EQ(Wait(pid), 1);
        EXPECT_EQ(run.err, "drev-type: cannot write the output: No space left on device\n");
    }
}

// A key-string is checked before the backend is even started.
TEST(DrevType, RefusalComesBeforeABackendThatCannotStart) {
    // Both things are wrong here, and the status tells which was noticed first: 2 for the unclosed
    // brace, 1 had the display been tried before it.
    const Outcome run = DrevType({"--backend", "xtest", "{"}, {"DISPLAY=:65000"});
    EXPECT_EQ(run.status, 2);
}

TEST(DrevType, BackendThatCannotStartGetsOneLineAndStatusOne) {
    const Outcome run = DrevType({"--backend", "xtest", "a"}, {"DISPLAY=/nonexistent/drev-type-test:0"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

// Only where the machine has no virtual keyboard device: elsewhere this
// would type into the desktop.
TEST(DrevType, MissingUinputDeviceIsNamedWithTheFix) {
    if (access("/dev/uinput", F_OK) == 0) GTEST_SKIP() << "/dev/uinput exists here";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--backend", "uinput", "a"}, std::vector<std::string>{"a"}}) {
        const Outcome run = DrevType(arguments, NoDisplay);  // no DISPLAY: uinput is the default
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_NE(run.err.find("/dev/uinput"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("modprobe uinput"), std::string::npos) << run.err;
    }
}

// Without --backend in a Wayland session whose compositor cannot be had
// for the wayland backend (here: none answers), drev-type goes on to
// uinput, as drev-keyboard's typer "auto" does, and names both failures.
TEST(DrevType, WaylandSessionWithoutTheProtocolFallsBackToUinput) {
    if (access("/dev/uinput", F_OK) == 0) GTEST_SKIP() << "/dev/uinput exists here";
    const Outcome run =
        DrevType({"a"}, {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8", "XDG_RUNTIME_DIR=/nonexistent",
                         "WAYLAND_DISPLAY=drev-type-test-none"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_NE(run.err.find("cannot type through wayland: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("; cannot type through uinput: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("modprobe uinput"), std::string::npos) << run.err;
}

// Killed in the middle of a long key-string (its output blocked on a full
// pipe): the Shift it holds still comes up, and it dies by the signal.
TEST(DrevType, TerminatedWhileTypingReleasesItsKeys) {
    // Each "a" prints "char U+0061\n", 12 bytes, so the full output is about 1.2 MB. That is far
    // more than a pipe holds by default, which keeps the child from finishing before the signal
    // arrives.
    const std::string longString = "+(" + std::string(100000, 'a') + ")";
    int out[2], err[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    const pid_t pid = Start({"--backend", "print", longString}, NoDisplay, out[1], err[1]);
    close(out[1]);
    close(err[1]);
    std::string firstLine;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') firstLine += c;
    // Reading byte by byte takes nothing beyond the first line, so everything later lands in
    // run.out. Seeing this line also proves that Shift is down before the signal is sent.
    ASSERT_EQ(firstLine, "down Shift");
    kill(pid, SIGTERM);
    Outcome run;
    Drain(out[0], err[0], run);
    run.status = Wait(pid);
    EXPECT_EQ(run.status, 128 + SIGTERM);
    // "up Shift\n" is 9 characters. With less output the subtraction below would wrap round and
    // substr would throw.
    ASSERT_GE(run.out.size(), 9u);
    EXPECT_EQ(run.out.substr(run.out.size() - 9), "up Shift\n");
    EXPECT_LT(run.out.size(), 100000u * 12) << "it typed the whole key-string";
    EXPECT_EQ(run.out.find("up Shift"), run.out.size() - 9) << "Shift let go twice";
}

}  // namespace
