/*
 * Turns the parsed command line and the desktop session into an opened port, a chord-key source
 * and a typer, gathering lines for standard error on the way. One BackendChoice carries the state
 * through three steps: ChoosePort creates it, ChooseSource fills in the source, ChooseTyper adds
 * the typer and the line on what is used. They must run in that order, because each reads what the
 * one before it left. A step that fails sets exitStatus to 1, and the later ones then return at
 * once. Devices are reached through tables of opener functions, so the choosing itself depends on
 * no particular build.
 */
#include "app/backend_choice.h"

#include "platform/source/practice/practice_keys.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <utility>

#ifdef DREV_HAVE_QT_TYPER
#include "platform/typer/qt_typer.h"
#endif
#ifdef DREV_HAVE_XTEST_TYPER
#include "platform/typer/x11/xtest_typer.h"
#endif
#ifdef DREV_HAVE_UINPUT_TYPER
#include "platform/typer/uinput/uinput_typer.h"
#endif
#ifdef DREV_HAVE_WAYLAND_TYPER
#include "platform/typer/wayland/wayland_typer.h"
#endif
#ifdef DREV_HAVE_PRACTICE
#include "platform/source/practice/practice_keyboard.h"
#endif
#ifdef DREV_HAVE_SOURCE_X11
#include "platform/source/x11/x11_keyboard_source.h"
#endif
#ifdef DREV_HAVE_EVDEV
#include "platform/source/evdev/evdev_chord_source.h"
#include "platform/source/evdev/evdev_keyboards.h"
#endif

namespace drev {

namespace {

constexpr std::string_view Program = "drev-keyboard: ";

std::string Line(std::string_view text) { return std::string(Program) + std::string(text); }

// Outcome of one attempt to open a typer. A null typer means the attempt failed, and error then
// holds the whole line to show; reason and report matter only when the typer is there.
struct TyperResult {
    std::unique_ptr<KeyActionSink> typer;
    std::string name;
    std::string error;   // why an explicit typer cannot be used
    std::string reason;  // why "auto" chose it
    TyperReport report;
};

// Makes a single attempt, with no fallback. OpenAutomaticTyper calls it once for each candidate,
// so an explicit typer and an automatic one fail with the same wording, such as "cannot type
// through uinput: " followed by the opener's own error.
TyperResult OpenExplicitTyper(TyperKind kind, const TyperOpeners& openers, const Session& session) {
    if (kind == TyperKind::Auto) kind = TyperKind::Qt;
    TyperResult result;
    result.name = TyperName(kind);
    std::string error;
    switch (kind) {
    case TyperKind::XTest:
        // An empty display is passed as a null pointer rather than as an empty string, so that the
        // opener can tell "none given" from a name.
        result.typer = openers.xtest(session.display.empty() ? nullptr : session.display.c_str(), error);
        break;
    // The one opener here that is handed the report; for the others detail and notices stay empty.
    case TyperKind::UInput: result.typer = openers.uinput(error, result.report); break;
    case TyperKind::Wayland: result.typer = openers.wayland(error); break;
    case TyperKind::Qt:
    case TyperKind::Auto: result.typer = openers.qt(); break;
    }
    if (!result.typer) result.error = "cannot type through " + result.name + ": " + error;
    return result;
}

// The system-wide typers "auto" tries with a real port, in order, and why
// each is the one.
struct Candidate {
    TyperKind kind;
    std::string_view reason;
};

// The source's own wish is looked at before the session, so keyboard:x11 gets xtest under Wayland
// too. Each branch returns at least one candidate, which OpenAutomaticTyper relies on when it
// builds its notice. In a Wayland session uinput comes second, for when the wayland typer does not
// start.
std::vector<Candidate> AutomaticCandidates(const Session& session, std::optional<TyperKind> sourceTyper) {
    if (sourceTyper == TyperKind::XTest)
        return {{TyperKind::XTest, session.IsX11() ? "X11 session"
                                                   : "--port keyboard:x11 reads the keys of XWayland's X server and "
                                                     "types there: only X11 applications get the text"}};
    if (session.IsWayland())
        return {{TyperKind::Wayland, "Wayland session whose compositor offers the virtual-keyboard protocol"},
                {TyperKind::UInput, "Wayland session"}};
    if (session.IsX11()) return {{TyperKind::XTest, "X11 session"}};
    return {{TyperKind::UInput, "no X11 or Wayland session"}};
}

// "auto" with a real port: the first system-wide typer that starts, or
// this program's own windows with a notice (unless that is no use). A
// typer after one that failed gives the failure as part of its reason.
TyperResult OpenAutomaticTyper(const TyperOpeners& openers, const Session& session,
                               std::optional<TyperKind> sourceTyper, bool ownWindowsWillDo,
                               std::vector<std::string>& messages) {
    TyperResult result;
    std::string failures;  // of the typers passed over, "; " before each
    for (const Candidate& candidate : AutomaticCandidates(session, sourceTyper)) {
        // Replaces the whole result, so no error or report of a failed candidate stays with the
        // next one.
        result = OpenExplicitTyper(candidate.kind, openers, session);
        if (result.typer) {
            // In a Wayland session where the wayland typer fails with E and uinput starts, the
            // reason becomes "Wayland session; cannot type through wayland: E".
            result.reason = std::string(candidate.reason) + failures;
            return result;
        }
        failures += "; " + result.error;
    }
    // The caller gets the last candidate's result, with its null typer and its error, and
    // ChooseTyper turns that into a failure. Errors of earlier candidates are not in it.
    if (!ownWindowsWillDo) return result;
    // substr(2) drops the "; " in front of the first failure. It needs at least one failure in the
    // string, which holds because the candidate list is never empty and each candidate passed over
    // adds one.
    messages.push_back(Line("notice: keystrokes reach only this program's own windows (" + failures.substr(2) +
                            "); to type into other applications use --typer xtest in an X11 "
                            "session or get access to /dev/uinput"));
    return OpenExplicitTyper(TyperKind::Qt, openers, session);
}

// The sources behind --port keyboard:NAME. --port keyboard takes the first
// that fits the session.
using OpenKeyboardSource = OpenedSource (*)(const SourceOpeners& openers, SimulatedKeyboardPort& wiring,
                                            const ProgramOptions& options, const Session& session,
                                            std::string& error);

// One row of the table behind --port keyboard. The rules about typers are kept here as data, so
// RefusesTyper, ChooseSource and ReadsInputDevices need no case for a source by name.
struct KeyboardSource {
    std::string_view name;
    bool (*fits)(const Session& session);
    OpenKeyboardSource open;
    bool readsInputDevices;
    // The typer it brings along (its opener hands it back); any other asked
    // for is refused.
    std::optional<TyperKind> ownTyper;
    // A typer whose keys it would read back as chord keys, refused.
    std::optional<TyperKind> readsBack;
    // The typer "auto" takes with it.
    std::optional<TyperKind> autoTyper;
    std::string_view refusal;  // the line refusing a typer, after "--port keyboard:NAME "
};

// The rows are filled by position, so the values must keep the order of the fields: the three
// optionals are ownTyper, readsBack and autoTyper. The two fits functions are opposites, so
// exactly one row fits a given session. The lambdas capture nothing, which lets them become the
// plain function pointers the struct holds.
constexpr std::array KeyboardSources{
    KeyboardSource{"x11", [](const Session& session) { return session.IsX11(); },
                   [](const SourceOpeners& openers, SimulatedKeyboardPort& wiring, const ProgramOptions& options,
                      const Session& session, std::string& error) -> OpenedSource {
                       OpenedSource opened;
                       // With an empty opener the error is left alone, so the text ChooseSource
                       // put there beforehand ("this build has no keyboard:x11 source") is what
                       // the user sees.
                       if (openers.x11) opened.source = openers.x11(wiring, options.toggleKey, session, error);
                       return opened;
                   },
                   false, std::nullopt, TyperKind::UInput, TyperKind::XTest,
                   "with --typer uinput would take the keys this program types as chord keys (its virtual "
                   "keyboard is one more keyboard of the session); use --typer xtest or leave --typer out"},
    KeyboardSource{"evdev", [](const Session& session) { return !session.IsX11(); },
                   [](const SourceOpeners& openers, SimulatedKeyboardPort& wiring, const ProgramOptions& options,
                      const Session&, std::string& error) -> OpenedSource {
                       // Calling an empty std::function would throw, hence the test; the empty
                       // result keeps the caller's prepared error.
                       if (!openers.evdevKeyboards) return {};
                       return openers.evdevKeyboards(wiring, options.toggleKey, error);
                   },
                   true, TyperKind::UInput, std::nullopt, std::nullopt,
                   "types through its own virtual keyboard on /dev/uinput; use --typer uinput or leave --typer "
                   "out"},
};

// Auto is never refused, since the program then picks a typer that suits the source. Otherwise
// evdev, whose ownTyper is uinput, refuses xtest, while x11 has no typer of its own and refuses
// uinput through readsBack.
bool RefusesTyper(const KeyboardSource& source, TyperKind typer) {
    if (typer == TyperKind::Auto) return false;
    return (source.ownTyper && typer != *source.ownTyper) || (source.readsBack && typer == *source.readsBack);
}

// Every session fits one of the sources, and the command line takes only
// their names after "keyboard:", so there is always one.
const KeyboardSource& FindKeyboardSource(const PortChoice& port, const Session& session) {
    // An empty device means plain "keyboard", and the session decides. A name is taken even where
    // it does not fit: "keyboard:evdev" in an X11 session gives the evdev row.
    for (const KeyboardSource& source : KeyboardSources)
        if (port.device.empty() ? source.fits(session) : port.device == source.name) return source;
    return KeyboardSources.back();
}

// The typers whose keys come back to this program through the window
// system as real keys: the practice keyboard would read the typed f, d, s,
// j, k, l as chord keys.
constexpr TyperKind TypersThroughTheWindowSystem[] = {TyperKind::XTest, TyperKind::UInput, TyperKind::Wayland};

// Ends the choosing with one line. Messages gathered earlier are kept, and the status makes the
// steps that follow return at their first line.
void Fail(BackendChoice& choice, std::string_view line) {
    choice.messages.push_back(Line(line));
    choice.exitStatus = 1;
    choice.backends = {};  // the port is given back at once
}

}  // namespace

bool ReadsInputDevices(const ProgramOptions& options, const Session& session) {
    if (options.port.kind == PortKind::Evdev) return true;
    // The table is searched only for a keyboard port, because port.device is a source name only
    // there; for evdev it is the path of a device. Plain "keyboard" in a Wayland session gives
    // true, as it resolves to the evdev row.
    return options.port.kind == PortKind::Keyboard && FindKeyboardSource(options.port, session).readsInputDevices;
}

// Tells a failure from a fallback by the port: without one, the opener's error ends the program;
// with one, a notice is only a message and the choosing goes on.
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
    // Two conditions are needed. Auto may have found a real port, in which case simulated is null
    // and there is no practice keyboard; and the keyboard and evdev ports have simulated wiring
    // too, but other sources close its switches.
    choice.practice = options.port.kind == PortKind::Auto || options.port.kind == PortKind::Simulated;
    choice.practice = choice.practice && opened.simulated != nullptr;
    choice.noParallelPort = opened.noParallelPort;
    return choice;
}

// Takes one of three ways: the practice keyboard, a chord pad, or the PC keyboard through the
// table. Only the last can bring a typer along, which is parked in choice until ChooseTyper
// collects it.
void ChooseSource(BackendChoice& choice, const ProgramOptions& options, const SourceOpeners& openers,
                  const Session& session) {
    if (choice.exitStatus != 0 || choice.backends.simulated == nullptr) return;
    SimulatedKeyboardPort& wiring = *choice.backends.simulated;
    if (choice.practice) {
        // Without an opener the source stays null and the program still goes on, unlike for the
        // other two kinds of port, where a missing source is a failure.
        if (openers.practice) choice.backends.source = openers.practice(wiring, options.toggleKey);
        return;
    }
    if (options.port.kind == PortKind::Evdev) {
        // Set beforehand as the answer for a build without a pad opener; an opener that fails puts
        // its own text in its place.
        std::string error = "this build reads no input devices";
        if (openers.pad) choice.backends.source = openers.pad(wiring, options.port.device, options.keys, error);
        if (!choice.backends.source) Fail(choice, error);
        return;
    }
    const KeyboardSource* source = &FindKeyboardSource(options.port, session);
    const std::string name = "keyboard:" + std::string(source->name);
    // Checked before the source is opened, so that a refused typer never leads to keyboards being
    // taken.
    if (RefusesTyper(*source, options.typer)) {
        Fail(choice, "--port " + name + " " + std::string(source->refusal));
        return;
    }
    std::string error = "this build has no " + name + " source";
    OpenedSource opened = source->open(openers, wiring, options, session, error);
    if (!opened.source) {
        Fail(choice, "cannot take the chord keys of the PC keyboard (" + name + "): " + error);
        return;
    }
    choice.backends.source = std::move(opened.source);
    // Empty for the evdev source, which brings its own typer instead. ChooseTyper hands this on to
    // AutomaticCandidates.
    choice.sourceAutoTyper = source->autoTyper;
    if (source->ownTyper) {
        choice.sourceTyper = std::move(opened.typer);
        choice.sourceTyperName = TyperName(*source->ownTyper);
        choice.sourceTyperReport = std::move(opened.typerReport);
    }
    // Replaces the description from ChoosePort with the resolved name, so that plain "keyboard" is
    // shown as, say, "keyboard:x11".
    choice.portDescription = name;
}

// Settles the typer in order of precedence: the one the source brought, an explicit --typer, Qt
// for the practice keyboard, and last the automatic search. ChooseSource must have run before,
// since its source and parked typer are read here.
void ChooseTyper(BackendChoice& choice, const ProgramOptions& options,
                 const TyperOpeners& openers, const Session& session) {
    if (choice.exitStatus != 0 || !choice.backends.port) return;

    if (choice.practice)
        for (TyperKind kind : TypersThroughTheWindowSystem)
            if (options.typer == kind) {
                Fail(choice, "--typer " + std::string(TyperName(kind)) +
                                 " cannot be used with the practice keyboard, which would read the keys it types "
                                 "back as chord keys; use --port keyboard to type with chords into every "
                                 "application, or --typer qt, or a chord keyboard on a parallel port");
                return;
            }

    TyperResult typer;
    // Comes before --typer without a check, because ChooseSource has already refused any explicit
    // typer other than the source's own.
    if (choice.sourceTyper) {
        typer.typer = std::move(choice.sourceTyper);
        typer.name = std::move(choice.sourceTyperName);
        typer.report = std::move(choice.sourceTyperReport);
    } else if (options.typer != TyperKind::Auto)
        typer = OpenExplicitTyper(options.typer, openers, session);
    else if (choice.practice) {
        typer = OpenExplicitTyper(TyperKind::Qt, openers, session);
        typer.reason = "into this program's own windows, where the practice keys are read";
    }
    else
        typer = OpenAutomaticTyper(openers, session, choice.sourceAutoTyper, choice.backends.simulated == nullptr,
                                   choice.messages);
    // Tested before the line is built, so a failed typer is reported without a line on what is
    // used.
    if (!typer.typer) {
        Fail(choice, typer.error);
        return;
    }

    std::string used = "port: " + choice.portDescription;
    if (options.port.kind == PortKind::Evdev) {
        // The source cannot be null here: for this kind of port ChooseSource fails without one,
        // and the status test at the top then returns.
        used += " (chord keys on " + choice.backends.source->Where() + ")";
    } else if (choice.practice) {
        used += std::string(choice.noParallelPort ? " (no parallel port: the" : " (the") + " practice keys " +
                std::string(PracticeKeysText) + " type into this program's window, toggle key: " +
                std::string(options.toggleKey.shown) + "; --port keyboard types into every application)";
    } else if (choice.backends.simulated != nullptr) {
        const ChordKeySource* source = choice.backends.source.get();
        used += " (chord keys on " + (source != nullptr ? source->Where() : std::string("the PC keyboard")) +
                ": " + std::string(PracticeKeysText) + "; toggle key: " + std::string(options.toggleKey.shown) +
                ")";
    }
    used += "; typer: " + typer.name;
    // Joins reason and detail with "; " only when both have text. "Wayland session" with the
    // detail "keyboard layout L" gives " (Wayland session; keyboard layout L)"; an explicit uinput
    // has the detail alone; an explicit xtest has neither and gets no parentheses.
    const std::string why = typer.reason + (typer.reason.empty() || typer.report.detail.empty() ? "" : "; ") +
                            typer.report.detail;
    if (!why.empty()) used += " (" + why + ")";
    choice.messages.push_back(Line(used));
    for (const std::string& notice : typer.report.notices) choice.messages.push_back(Line("notice: " + notice));
    choice.backends.typer = std::move(typer.typer);
    choice.typerName = typer.name;
}

// A variable that is not set reads as an empty string, the same as one set to nothing. Building a
// std::string from the null that getenv returns would be undefined behaviour, hence the test.
Session SessionFromEnvironment() {
    auto read = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value != nullptr ? value : "");
    };
    return Session{read("DISPLAY"), read("XDG_SESSION_TYPE"), read("WAYLAND_DISPLAY")};
}

#ifdef DREV_HAVE_UINPUT_TYPER
namespace {

// Shared by the uinput opener and the evdev keyboards, so that the typer behaves alike whichever
// way it was opened.
UinputTyper::Options UinputTyperOptions() {
    UinputTyper::Options options = UinputTyper::OptionsForSession();
    options.skipUntypable = true;  // said once at start-up, never while typing
    return options;
}

// Limits() becomes the notices, which ChooseTyper prints after the line on what is used; the
// layout's description becomes the detail inside that line.
TyperReport ReportOf(const UinputTyper& typer) {
    return {"keyboard layout " + typer.Layout().Session().Describe(), typer.Layout().Limits()};
}

}  // namespace
#endif

// All four openers are set in every build, so OpenExplicitTyper calls them without testing. Where
// xtest, uinput or wayland is not built in, its opener returns null with an error saying so.
TyperOpeners DefaultTyperOpeners() {
    TyperOpeners openers;
    openers.xtest = [](const char* display, std::string& error) -> std::unique_ptr<KeyActionSink> {
#ifdef DREV_HAVE_XTEST_TYPER
        // The program types while its keyboard source may hold a grab:
        // the typer must never wait then.
        return XTestTyper::Open(display, error, {.waitForClients = false});
#else
        (void)display;
        error = "this build has no xtest typer";
        return nullptr;
#endif
    };
    openers.uinput = [](std::string& error, TyperReport& report) -> std::unique_ptr<KeyActionSink> {
#ifdef DREV_HAVE_UINPUT_TYPER
        // The device is opened first and then handed over to the typer. Whichever of the two steps
        // fails has set error, and the report is written only on success.
        std::unique_ptr<UinputDevice> device = OpenUinputDevice(UinputPath, error);
        if (!device) return nullptr;
        std::unique_ptr<UinputTyper> typer = UinputTyper::Open(std::move(device), UinputTyperOptions(), error);
        if (typer) report = ReportOf(*typer);
        return typer;
#else
        (void)report;
        error = "this build has no uinput typer";
        return nullptr;
#endif
    };
    openers.wayland = [](std::string& error) -> std::unique_ptr<KeyActionSink> {
#ifdef DREV_HAVE_WAYLAND_TYPER
        return WaylandTyper::Open(error);
#else
        error = "this build has no wayland typer";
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

// Unlike the typers, a source that is not built in leaves its opener empty, so whoever calls one
// must test it first, as ChooseSource and the lambdas in KeyboardSources do.
SourceOpeners DefaultSourceOpeners() {
    SourceOpeners openers;
#ifdef DREV_HAVE_PRACTICE
    openers.practice = [](SimulatedKeyboardPort& wiring, ToggleKey toggle) -> std::unique_ptr<ChordKeySource> {
        return std::make_unique<PracticeKeyboard>(wiring, toggle);
    };
#endif
#ifdef DREV_HAVE_SOURCE_X11
    openers.x11 = [](SimulatedKeyboardPort& wiring, ToggleKey toggle, const Session& session,
                     std::string& error) -> std::unique_ptr<ChordKeySource> {
        return X11KeyboardSource::Open(wiring, toggle, session.display.empty() ? nullptr : session.display.c_str(),
                                       error);
    };
#endif
#ifdef DREV_HAVE_EVDEV
    openers.evdevKeyboards = [](SimulatedKeyboardPort& wiring, ToggleKey toggle, std::string& error) -> OpenedSource {
        // Opened before any keyboard is touched: if the virtual keyboard cannot be had, the PC's
        // keyboards are left as they are.
        std::unique_ptr<UinputDevice> uinput = OpenUinputDevice(UinputPath, error);
        if (!uinput) return {};
        TakenKeyboards taken = TakeKeyboards(wiring, toggle, RealEvdevSyscalls(), std::move(uinput),
                                             UinputTyperOptions(), error);
        if (!taken.typer) return {};
        // Must be read before the return moves the typer out of taken, after which the pointer
        // would be null.
        TyperReport report = ReportOf(*taken.typer);
        return {std::move(taken.source), std::move(taken.typer), std::move(report)};
    };
    openers.pad = [](SimulatedKeyboardPort& wiring, const std::string& device,
                     const std::optional<ChordKeyCodes>& keys, std::string& error) -> std::unique_ptr<ChordKeySource> {
        EvdevSourceSettings settings;
        settings.use = EvdevUse::ChordPad;
        settings.padPath = device;
        settings.padKeys = keys;
        return EvdevChordSource::Open(settings, RealEvdevSyscalls(), wiring, error);
    };
#endif
    return openers;
}

}  // namespace drev
