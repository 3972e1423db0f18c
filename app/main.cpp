// drev-keyboard: the six-key chord keyboard on the parallel port, typing
// into whichever window has the keyboard focus.
#include "KEYS.h"
#include "program_windows.h"
#include "qt_beeper.h"
#include "simulated_port.h"
#include "window_status_strips.h"

#ifdef DREV_HAVE_QT_TYPER
#include "qt_typer.h"
#endif
#include "keystring.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Qt aborts when it finds no display; say plainly what is missing instead.
// A platform chosen by name (offscreen, vnc...) is left to Qt.
const char* MissingDesktop()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool byName = platform != nullptr && *platform != '\0' && std::strncmp(platform, "xcb", 3) != 0 &&
                        std::strncmp(platform, "wayland", 7) != 0;
    if (byName || IsSet("WAYLAND_DISPLAY"))
        return nullptr;
    if (!IsSet("DISPLAY"))
        return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return "the X display named by DISPLAY does not answer";
    XCloseDisplay(display);
    return nullptr;
}

// DREV_REPORT_TICKS=N prints the wall-clock time of the first N poll ticks
// on stderr, for the start-up and timing benchmark.
void ReportTicks(QTimer* pollTimer)
{
    const char* setting = std::getenv("DREV_REPORT_TICKS");
    const long wanted = setting != nullptr ? std::strtol(setting, nullptr, 10) : 0;
    if (wanted <= 0 || pollTimer == nullptr)
        return;
    auto reported = std::make_shared<long>(0);
    QObject::connect(pollTimer, &QTimer::timeout, pollTimer, [reported, wanted] {
        if (*reported >= wanted)
            return;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::fprintf(stderr, "drev-keyboard: tick %ld at %lld.%06ld\n", ++*reported,
                     static_cast<long long>(now.tv_sec), now.tv_nsec / 1000);
    });
}

#ifndef DREV_HAVE_QT_TYPER
// Types nothing: used only while the build has no in-process typer.
class SilentSink : public drev::KeyActionSink {
public:
    void Perform(const drev::KeyActions&) override {}
};
#endif

}  // namespace

int main(int argc, char* argv[])
{
    if (const char* missing = MissingDesktop()) {
        std::fprintf(stderr, "drev-keyboard: needs a desktop session (X11 or Wayland): %s\n", missing);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("drev-keyboard"));
    QApplication::setApplicationVersion(QStringLiteral(DREV_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icon.png")));

    drev::SimulatedKeyboardPort port;
#ifdef DREV_HAVE_QT_TYPER
    drev::QtTyper sink;
#else
    SilentSink sink;
#endif
    drev::KeyStringTyper typer(sink);
    drev::WindowStatusStrips strips;
    drev::QtBeeper beeper;
    drev::ChordEngine engine({port, typer, strips, beeper});
    drev::ProgramWindows windows(engine, port, strips);

    QWidget* main = windows.Open(drev::FormId::Form1);
    ReportTicks(main->findChild<QTimer*>(QStringLiteral("Timer1")));
    return app.exec();
}
