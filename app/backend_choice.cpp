#include "backend_choice.h"

#include "practice_keys.h"

#include <cstdlib>

#ifdef DREV_HAVE_QT_TYPER
#include "qt_typer.h"
#endif
#ifdef DREV_HAVE_XTEST_TYPER
#include "xtest_typer.h"
#endif
#ifdef DREV_HAVE_UINPUT_TYPER
#include "uinput_typer.h"
#endif

namespace drev {

namespace {

constexpr std::string_view Program = "drev-keyboard: ";

std::string Line(std::string_view text) { return std::string(Program) + std::string(text); }

struct TyperResult {
    std::unique_ptr<KeyActionSink> typer;
    std::string name;
    std::string error;  // why an explicit typer cannot be used
};

TyperResult OpenExplicitTyper(TyperKind kind, const TyperOpeners& openers, const Session& session) {
    TyperResult result;
    std::string error;
    switch (kind) {
    case TyperKind::XTest:
        result.name = "xtest";
        result.typer = openers.xtest(session.display.empty() ? nullptr : session.display.c_str(), error);
        break;
    case TyperKind::UInput:
        result.name = "uinput";
        result.typer = openers.uinput(error);
        break;
    case TyperKind::Qt:
    case TyperKind::Auto:
        result.name = "qt";
        result.typer = openers.qt();
        break;
    }
    if (!result.typer) result.error = "cannot type through " + result.name + ": " + error;
    return result;
}

// "auto" with a real port: the system-wide typer the session allows, or
// this program's own windows with a notice.
TyperResult OpenAutomaticTyper(const TyperOpeners& openers, const Session& session,
                               std::vector<std::string>& messages) {
    const TyperKind wanted = session.IsX11() ? TyperKind::XTest : TyperKind::UInput;
    TyperResult result = OpenExplicitTyper(wanted, openers, session);
    if (result.typer) return result;
    messages.push_back(Line("notice: keystrokes reach only this program's own windows (" +
                            result.error +
                            "); to type into other applications use --typer xtest in an X11 "
                            "session or get access to /dev/uinput"));
    return OpenExplicitTyper(TyperKind::Qt, openers, session);
}

}  // namespace

BackendChoice ChoosePort(const ProgramOptions& options, PortSyscalls& syscalls) {
    BackendChoice choice;
    OpenedPort opened = OpenChosenPort(options.port, syscalls);
    if (!opened.port) {
        choice.messages.push_back(Line(opened.error));
        choice.exitStatus = 1;
        return choice;
    }
    if (!opened.notice.empty()) choice.messages.push_back(Line("notice: " + opened.notice));
    choice.backends.port = std::move(opened.port);
    choice.backends.simulated = opened.simulated;
    choice.portDescription = std::move(opened.description);
    return choice;
}

void ChooseTyper(BackendChoice& choice, const ProgramOptions& options,
                 const TyperOpeners& openers, const Session& session) {
    if (choice.exitStatus != 0 || !choice.backends.port) return;
    const bool simulated = choice.backends.simulated != nullptr;

    // Keys typed through the window system come back to this program as real
    // keys, and the practice keyboard would read the typed f, d, s, j, k, l
    // as chord keys.
    const bool throughWindowSystem = options.typer == TyperKind::XTest || options.typer == TyperKind::UInput;
    if (simulated && throughWindowSystem) {
        const std::string name = options.typer == TyperKind::XTest ? "xtest" : "uinput";
        choice.messages.push_back(Line("--typer " + name +
                                       " cannot be used with the practice keyboard, which would read the keys it "
                                       "types back as chord keys; use --typer qt, or a chord keyboard on a "
                                       "parallel port"));
        choice.exitStatus = 1;
        choice.backends = {};
        return;
    }

    TyperResult typer;
    if (options.typer != TyperKind::Auto)
        typer = OpenExplicitTyper(options.typer, openers, session);
    else if (simulated)
        typer = OpenExplicitTyper(TyperKind::Qt, openers, session);
    else
        typer = OpenAutomaticTyper(openers, session, choice.messages);
    if (!typer.typer) {
        choice.messages.push_back(Line(typer.error));
        choice.exitStatus = 1;
        choice.backends = {};  // the port is given back at once
        return;
    }

    std::string used = "port: " + choice.portDescription;
    if (simulated) used += " (chord keys on the PC keyboard: " + std::string(PracticeKeysText) + ")";
    used += "; typer: " + typer.name;
    choice.messages.push_back(Line(used));
    choice.backends.typer = std::move(typer.typer);
}

BackendChoice ChooseBackends(const ProgramOptions& options, PortSyscalls& syscalls,
                             const TyperOpeners& openers, const Session& session) {
    BackendChoice choice = ChoosePort(options, syscalls);
    ChooseTyper(choice, options, openers, session);
    return choice;
}

Session SessionFromEnvironment() {
    auto read = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value != nullptr ? value : "");
    };
    return Session{read("DISPLAY"), read("XDG_SESSION_TYPE")};
}

TyperOpeners DefaultTyperOpeners() {
    TyperOpeners openers;
    openers.xtest = [](const char* display, std::string& error) -> std::unique_ptr<KeyActionSink> {
#ifdef DREV_HAVE_XTEST_TYPER
        return XTestTyper::Open(display, error);
#else
        (void)display;
        error = "this build has no xtest typer";
        return nullptr;
#endif
    };
    openers.uinput = [](std::string& error) -> std::unique_ptr<KeyActionSink> {
#ifdef DREV_HAVE_UINPUT_TYPER
        return UinputTyper::Open(error);
#else
        error = "this build has no uinput typer";
        return nullptr;
#endif
    };
    openers.qt = []() -> std::unique_ptr<KeyActionSink> {
#ifdef DREV_HAVE_QT_TYPER
        return std::make_unique<QtTyper>();
#else
        return nullptr;
#endif
    };
    return openers;
}

}  // namespace drev
