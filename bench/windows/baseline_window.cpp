// The yardstick for the start-up benchmark: an empty Qt window of the main
// window's size with the same precise 30 ms timer and the same tick report,
// and nothing else. What drev-keyboard costs beyond it is the program's own.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setGeometry(3, 164, 695, 267);
    window.show();

    const char* setting = std::getenv("DREV_REPORT_TICKS");
    const long wanted = setting != nullptr ? std::strtol(setting, nullptr, 10) : 0;
    long reported = 0;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (reported >= wanted)
            return;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::fprintf(stderr, "baseline: tick %ld at %lld.%06ld\n", ++reported, static_cast<long long>(now.tv_sec),
                     now.tv_nsec / 1000);
    });
    poll.start(30);
    return app.exec();
}
