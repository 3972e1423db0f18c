// drev-type: types key-strings from the command line with one of the
// program's typing backends, or prints the key actions they stand for.
#include "arguments.h"
#include "backends.h"
#include "key_release_guard.h"
#include "key_string_check.h"

#include <cstdlib>
#include <exception>
#include <iostream>

namespace {

constexpr std::string_view Program = "drev-type";
constexpr int BackendFailed = 1;
constexpr int UsageError = 2;

}  // namespace

int main(int argc, char** argv) {
    using namespace drev::type;
    const Arguments arguments = ParseArguments(std::vector<std::string_view>(argv + 1, argv + argc));
    switch (arguments.action) {
    case Arguments::Action::Help: std::cout << UsageText(); return 0;
    case Arguments::Action::Version: std::cout << Program << ' ' << DREV_VERSION << '\n'; return 0;
    case Arguments::Action::Mistake:
        std::cerr << Program << ": " << arguments.mistake << "; try '" << Program << " --help'\n";
        return UsageError;
    case Arguments::Action::Type: break;
    }

    // Every argument is checked before the first key goes out.
    std::vector<drev::Cp1252String> keyStrings;
    for (const std::string& argument : arguments.keyStrings) {
        CheckedKeyString checked = CheckKeyString(argument);
        if (!checked.keyString) {
            std::cerr << Program << ": " << argument << ": " << checked.problem << '\n';
            return UsageError;
        }
        keyStrings.push_back(std::move(*checked.keyString));
    }

    // A signal while typing or while the backend gives back what it borrowed
    // waits until the keys are up again.
    drev::DeferTermination defer;
    const Backend backend = arguments.backend.value_or(DefaultBackend(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")));
    std::string error;
    std::unique_ptr<drev::KeyActionSink> sink = OpenBackend(backend, error);
    if (!sink) {
        std::cerr << Program << ": " << error << '\n';
        return BackendFailed;
    }
    try {
        drev::KeyStringTyper typer(*sink);
        for (const drev::Cp1252String& keyString : keyStrings) typer.TypeKeyString(keyString);
        sink.reset();
    } catch (const std::exception& failure) {
        std::cerr << Program << ": " << BackendName(backend) << " backend: " << failure.what() << '\n';
        return BackendFailed;
    }
    return 0;
}
