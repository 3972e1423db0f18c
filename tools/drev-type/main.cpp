// drev-type: types key-strings from the command line with one of the
// program's typing backends, or prints the key actions they stand for.
#include "tools/drev-type/arguments.h"
#include "tools/drev-type/backends.h"
#include "platform/process/key_release_guard.h"
#include "tools/drev-type/key_string_check.h"
#include "engine/text/shown_text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>

namespace {

constexpr std::string_view Program = "drev-type";
constexpr int BackendFailed = 1;
constexpr int UsageError = 2;

// One line on standard error; what the user gave is shown escaped.
void Say(std::string_view message) { std::cerr << Program << ": " << drev::ShownText(message) << '\n'; }

// The exit status once the text has gone out to standard output: a full
// disk or a closed pipe is a failure, not a silent success.
int Printed(std::string_view text) {
    errno = 0;
    std::cout << text << std::flush;
    if (std::cout) return 0;
    Say(std::string("cannot write the output: ") + (errno != 0 ? std::strerror(errno) : "write error"));
    return BackendFailed;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace drev::type;
    const Arguments arguments = ParseArguments(std::vector<std::string_view>(argv + 1, argv + argc));
    switch (arguments.action) {
    case Arguments::Action::Help: return Printed(UsageText());
    case Arguments::Action::Version: return Printed(std::string(Program) + ' ' + DREV_VERSION + '\n');
    case Arguments::Action::Mistake:
        Say(arguments.mistake + "; try '" + std::string(Program) + " --help'");
        return UsageError;
    case Arguments::Action::Type: break;
    }

    // Every argument is checked before the first key goes out. A refusal
    // names the argument by its number only when there are several.
    const std::vector<std::string>& keyStrings = arguments.keyStrings;
    for (std::size_t k = 0; k < keyStrings.size(); ++k) {
        const std::string problem = KeyStringProblem(keyStrings[k]);
        if (problem.empty()) continue;
        Say((keyStrings.size() > 1 ? "key-string " + std::to_string(k + 1) + ": " : std::string()) + problem);
        return UsageError;
    }

    // A signal while typing or while the backend gives back what it borrowed
    // waits until the keys are up again.
    drev::DeferTermination defer;
    const std::vector<Backend> backends =
        arguments.backend ? std::vector<Backend>{*arguments.backend}
                          : DefaultBackends(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    Backend backend = backends.front();
    std::unique_ptr<drev::KeyActionSink> sink;
    std::string failures;  // of the backends tried before, "; " after each
    for (Backend tried : backends) {
        std::string error;
        sink = OpenBackend(tried, error);
        if (sink) {
            backend = tried;
            break;
        }
        failures += (backends.size() > 1 ? "cannot type through " + std::string(BackendName(tried)) + ": " : "") +
                    error + "; ";
    }
    if (!sink) {
        Say(failures.substr(0, failures.size() - 2));
        return BackendFailed;
    }
    try {
        drev::KeyStringTyper typer(*sink);
        for (const std::string& keyString : keyStrings) typer.TypeUnicodeKeyString(keyString);
        sink.reset();
    } catch (const std::exception& failure) {
        Say(std::string(BackendName(backend)) + " backend: " + failure.what());
        return BackendFailed;
    }
    return 0;
}
