// drev-keyboard: the six-key chord keyboard on the parallel port, typing
// into whichever window has the keyboard focus.
#include "windows/KEYS.h"
#include "app/backend_choice.h"
#include "options/command_line.h"
#include "options/settings_file.h"
#include "windows/learn_window.h"
#include "app/desktop_probes.h"
#include "desktop/desktop_use.h"
#include "app/desktop_session.h"
#include "app/running_choices.h"
#include "platform/timing/lent_keys_timer.h"
#include "windows/program_windows.h"
#include "windows/widgets/qt_beeper.h"
#include "platform/session/qt_session_pause.h"
#include "platform/source/qt_source_events.h"
#include "platform/timing/qt_tick_timer.h"
#include "platform/typer/qt_typer.h"
#include "platform/process/key_release_guard.h"
#include "platform/process/stop_signals.h"
#include "platform/process/stop_watcher.h"
#include "platform/process/termination_watcher.h"
#include "app/toolkit_start_guard.h"
#include "windows/accessibility/typed_speech.h"
#include "platform/process/typing_failure_guard.h"
#include "windows/widgets/window_status_strips.h"
#include "platform/x11/x_display.h"

#include "engine/text/keystring.h"
#include "platform/layouts/layout_files.h"
#include "platform/braille/louis_table.h"
#include "engine/text/shown_text.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

namespace {

// DREV_REPORT_TICKS=N prints the wall-clock time of the first N poll ticks
// on stderr, for the start-up and timing benchmark and the tests that wait
// for the program to have read the keys: what runs after every tick, or
// nothing.
std::function<void()> TickReporter()
{
    const char* setting = std::getenv("DREV_REPORT_TICKS");
    const long wanted = setting != nullptr ? std::strtol(setting, nullptr, 10) : 0;
    if (wanted <= 0)
        return [] {};
    return [wanted, reported = 0L]() mutable {
        if (reported == wanted)
            return;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::fprintf(stderr, "drev-keyboard: tick %ld at %lld.%06ld\n", ++reported,
                     static_cast<long long>(now.tv_sec), now.tv_nsec / 1000);
    };
}

// Qt finding the X server gone says so in its own words, then ends the
// program: the program's one line says it instead, once.
QtMessageHandler qtMessages = nullptr;
void OwnLineForLostX(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QStringLiteral("The X11 connection broke"))) {
        drev::SayLostXDisplay(qEnvironmentVariable("DISPLAY").toStdString());
        return;
    }
    if (qtMessages != nullptr)
        qtMessages(type, context, message);
}

// Chord mode suspended or resumed by the toggle key: the status strips are
// marked while it is off, their texts unchanged, described in words, and
// the words are announced to screen readers.
void ShowChordMode(drev::WindowStatusStrips& strips, bool on)
{
    const QString words = on ? QStringLiteral("Chord keys: on")
                             : QStringLiteral("Chord keys: off, the keys type their own letters");
    strips.SetChordKeysSuspended(!on, words);
}

// One line on standard error; what came from outside (an argument, an
// environment variable, a device's name) is shown escaped.
void Say(const std::string& line) { std::fprintf(stderr, "%s\n", drev::ShownText(line).c_str()); }

// Text for standard output (--help, --version, the table list): a full
// disk or a closed pipe ends the program with one line and status 1.
int WriteOutput(const std::string& text, int status)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        Say(std::string("drev-keyboard: cannot write to standard output: ") + std::strerror(errno));
        return 1;
    }
    return status;
}

// The choice's lines on standard error, each once.
void PrintMessages(drev::BackendChoice& choice)
{
    for (const std::string& line : choice.messages)
        Say(line);
    choice.messages.clear();
}

}  // namespace

int main(int argc, char* argv[])
{
    const drev::CommandLineOutcome command = drev::ParseCommandLineAndSettings(argc, argv);
    if (command.action == drev::CommandLineOutcome::Action::Exit) {
        if (!command.error.empty())
            Say(command.error);
        return command.output.empty() ? command.exitStatus : WriteOutput(command.output, command.exitStatus);
    }
    for (const std::string& line : command.warnings)
        Say(line);
    // The Braille table before anything else: a wrong one on the command
    // line ends the program with one line; one from the settings file is
    // named with the file, and the program's own table is used.
    drev::LouisTable::Opened brailleTable;
    if (command.options.brailleTable == "list" || command.options.brailleTable == "list=all")
        return WriteOutput(drev::BrailleTableList(command.options.brailleTable == "list=all"), 0);
    if (command.options.brailleTable) {
        brailleTable = drev::LouisTable::Open(*command.options.brailleTable);
        if (!brailleTable.table && command.options.brailleTableFrom.empty()) {
            Say("drev-keyboard: " + brailleTable.error);
            return 2;
        }
        if (!brailleTable.table)
            Say("drev-keyboard: " + command.options.brailleTableFrom + ": braille-table=" +
                *command.options.brailleTable + ": " + brailleTable.error + "; the default is used");
    }
    // The layout too, before any engine or chart is built: one that cannot
    // be read ends the program, or from the settings is one line and the
    // built-in layout.
    if (command.options.layout == "list") {
        std::fputs(drev::LayoutListText().c_str(), stdout);
        return 0;
    }
    if (command.options.layout) {
        drev::StartLayout start = drev::LayoutForStart(*command.options.layout, !command.options.layoutFrom.empty());
        if (!start.line.empty())
            Say("drev-keyboard: " + start.line);
        if (start.exitStatus != 0)
            return start.exitStatus;
        drev::UseLayout(std::move(start.layout));
    }
    const drev::Session session = drev::SessionFromEnvironment();
    drev::SystemDesktopProbes desktopProbes;
    const drev::DesktopCheck desktop = drev::CheckDesktop(desktopProbes.Probes());
    auto missingDesktop = desktop.missing;
    // On the console there is no screen for the windows, but chords from
    // input devices type there all the same: the windows are kept unseen.
    std::optional<std::string> windowsUnseen;
    if (missingDesktop && drev::ReadsInputDevices(command.options, session)) {
        windowsUnseen = "drev-keyboard: notice: no desktop session (" + *missingDesktop +
                        "): the windows are not shown";
        qputenv("QT_QPA_PLATFORM", "offscreen");
        missingDesktop.reset();
    }
    const auto reportMissingDesktop = [&missingDesktop] {
        Say("drev-keyboard: needs a desktop session (X11 or Wayland): " + *missingDesktop);
        return 1;
    };
    // A port asked for by name is opened first, so that its own fault is the
    // one reported; otherwise a missing desktop is the one line said.
    const drev::PortKind portKind = command.options.port.kind;
    const bool portNamed = portKind == drev::PortKind::Ppdev || portKind == drev::PortKind::Direct;
    if (missingDesktop && (!portNamed || command.options.openSettings))
        return reportMissingDesktop();
    if (command.options.openSettings) {
        if (!desktop.platform.empty())
            qputenv("QT_QPA_PLATFORM", desktop.platform.c_str());
        return drev::RunSettingsWindow(argc, argv);
    }

    // The port before any window: one that cannot be had ends the program.
    drev::BackendChoice choice = drev::ChoosePort(command.options, drev::RealPortSyscalls());
    PrintMessages(choice);
    if (choice.exitStatus != 0)
        return choice.exitStatus;
    if (missingDesktop)
        return reportMissingDesktop();

    // Qt need not fail on the platform it would try first (a dead Wayland
    // socket beside a live X server) before it takes the one that works.
    if (!windowsUnseen && !desktop.platform.empty())
        qputenv("QT_QPA_PLATFORM", desktop.platform.c_str());
    auto toolkitStarting = std::make_unique<drev::ToolkitStartGuard>("drev-keyboard");
    drev::KeepStopSignalsForThisThread();  // before the toolkit's threads
    QApplication app(argc, argv);
    desktopProbes.QtHasConnected();
    QApplication::setApplicationName(QStringLiteral("drev-keyboard"));
    QApplication::setApplicationVersion(QStringLiteral(DREV_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icon.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.drevkeyboard.DrevKeyboard"));
    // SIGINT, SIGTERM, SIGHUP while idle end the event loop, so the typer is
    // destroyed in order and gives back the keymap it borrowed from.
    drev::TerminationWatcher terminationWatcher;

    drev::ChooseSource(choice, command.options, drev::DefaultSourceOpeners(), session);
    drev::ChooseTyper(choice, command.options, drev::DefaultTyperOpeners(), session);
    PrintMessages(choice);
    if (choice.exitStatus != 0) {
        toolkitStarting->DropHeldMessages();
        return choice.exitStatus;
    }
    if (windowsUnseen)
        Say(*windowsUnseen);
    // Ctrl+Z and the other stop signals: every key and keyboard given back
    // before the program stops, taken again when it is continued.
    drev::StopWatcher stopWatcher(
        [&choice] {
            if (drev::ChordKeySource* source = choice.backends.source.get())
                source->Pause();
            drev::ReleaseAllHeldKeys();
        },
        [&choice] {
            if (drev::ChordKeySource* source = choice.backends.source.get())
                source->Resume();
        });
    drev::Port& port = *choice.backends.port;
    std::unique_ptr<drev::KeyActionSink> sink = std::move(choice.backends.typer);

    // A source that can deliver no more keys, or a typer that fails while
    // typing, ends the program with one line: the event loop quits, and
    // everything is given back below as at any other end.
    const auto endProgram = [](const std::string& line) {
        Say("drev-keyboard: " + line);
        QCoreApplication::exit(1);
    };
    // A key-string that could not be typed is said, and the next chord types.
    const auto sayNotTyped = [](const std::string& line) { Say("drev-keyboard: " + line); };
    drev::TypingFailureGuard guardedSink(*sink, choice.typerName, endProgram, sayNotTyped);

    // Borrowed keycodes go back once typing has paused, not only at exit;
    // the timer sleeps while nothing is lent.
    QTimer lentKeysTimer;
    drev::QtTickTimer lentKeysTicks(&lentKeysTimer);
    drev::LentKeysTimer lentKeys(guardedSink, lentKeysTicks);
    QObject::connect(&lentKeysTimer, &QTimer::timeout, [&lentKeys] { lentKeys.TimerFired(); });

    drev::KeyStringTyper typer(lentKeys);
    drev::WindowStatusStrips strips;
    drev::QtBeeper beeper;
    drev::SpokenTyper spokenTyper(typer, command.options.sayTyped);
    drev::ChordCatcher catcher(spokenTyper);  // the trainer's chords type nothing
    drev::ChordEngine engine({port, catcher, strips, beeper});
    engine.UseBrailleTable(brailleTable.table.get());
    drev::RunningChoices choices(engine, brailleTable, spokenTyper);
    drev::ChordKeySource* const source = choice.backends.source.get();
    drev::ProgramWindows windows({.engine = engine,
                                  .port = port,
                                  .strips = strips,
                                  .catcher = catcher,
                                  .choices = choices,
                                  .source = source,
                                  .wiring = source != nullptr ? choice.backends.simulated : nullptr,
                                  .typingElsewhere = !choice.practice,
                                  .afterTick = TickReporter()});

    // A chord-key source tells every switch change, so the poll timer may
    // sleep while the engine is at rest, and a chord is typed the moment
    // its last key goes up.
    std::optional<drev::QtSourceEvents> sourceEvents;
    if (source != nullptr) {
        choice.backends.simulated->SetChangeListener([&windows] { windows.SwitchesChanged(); });
        engine.UseBrailleKeyboard(choice.backends.simulated);  // space, Backspace, Enter beside the dots
        sourceEvents.emplace(*source, drev::QtSourceEvents::Handlers{
            [&strips](bool on) { ShowChordMode(strips, on); },
            [](const std::string& line) { Say("drev-keyboard: " + line); }, endProgram});
        source->Start(*sourceEvents);
    }
    // Input devices read directly stay readable after a switch to another
    // user: they go back while another login session is in front.
    std::unique_ptr<drev::QtSessionPause> sessionPause;
    if (choice.backends.source && drev::ReadsInputDevices(command.options, session)) {
        const auto say = [](const std::string& line) { Say("drev-keyboard: " + line); };
        std::string whyNot;
        sessionPause = drev::QtSessionPause::Start(*choice.backends.source, say, whyNot);
        if (!sessionPause) say(whyNot + "; on a switch to another user the devices stay taken");
    }

    drev::DesktopUse desktopUse(windows, choice.backends.source.get());
    // On the console, with the windows unseen, a tray is not to be had.
    if (const std::string notice = desktopUse.TrayNotice(); !notice.empty() && !windowsUnseen)
        Say(notice);
    desktopUse.AddMenuEntry({QStringLiteral("Learn the chords"), [&windows] { drev::OpenLearnWindow(windows); }});
    desktopUse.AddMenuEntry({QStringLiteral("Say the mode"), [&strips] { strips.SayMode(); }});
    QWidget* main = windows.Open(drev::FormId::Form1);
    drev::SetTypingArea(main->findChild<QWidget*>(QStringLiteral("Text1")));
    if (command.options.learn)
        drev::OpenLearnWindow(windows);
    toolkitStarting.reset();  // the first window is up: Qt's messages go out as they come
    qtMessages = qInstallMessageHandler(OwnLineForLostX);
    const int status = app.exec();
    lentKeysTimer.stop();
    sessionPause.reset();
    choice.backends.source.reset();  // the PC keys given back, none left down
    sink.reset();                    // keys up, keymap given back
    // A real port's key lines to rest and the port given back now, as a
    // signal may end the program next; a source's wiring stays while the
    // windows go.
    if (choice.backends.simulated == nullptr)
        choice.backends.port.reset();
    drev::CheckForTermination();   // ends by the signal, if one came
    return status;
}
