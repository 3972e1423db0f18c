// drev-window-shots OUT_DIR: opens every window of the program, one after the
// other, and saves a screenshot of each (with its frame) for review. Run it
// on a private X server with a window manager: tools/screenshots.sh does.
#include "windows/learn_window.h"
#include "tests/windows/test_world.h"

#include "windows/KEYS.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <cstdio>

using namespace drev;
using namespace drev::test;

namespace {

void Settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool Shoot(QWidget* window, const QString& path)
{
    BringToFront(window);
    if (!QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "drev-window-shots: %s never appeared on the screen\n", qPrintable(path));
        return false;
    }
    Settle(300);
    const QRect frame = window->frameGeometry();
    const QPixmap shot = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    std::printf("%s  %dx%d client at %d,%d\n", qPrintable(path), window->width(), window->height(),
                window->geometry().x(), window->geometry().y());
    return shot.save(path);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: drev-window-shots OUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "drev-window-shots: cannot create %s\n", argv[1]);
        return 1;
    }
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icon.png")));

    TestWorld world;
    auto* main = static_cast<Form1*>(world.Start());
    bool saved = true;
    for (int form = 1; form <= 11; ++form) {
        QWidget* window = world.windows.Open(FormId(form));
        saved &= Shoot(window, out.filePath(QStringLiteral("Form%1.png").arg(form)));
    }

    // The main window enlarged: the port monitor, the typing-test button and
    // the status strip, which takes the status line once the indicator is
    // closed.
    world.engine.PollTick();
    for (const char* button : {"Command1", "Command2", "Command3"})
        QTest::mouseClick(main->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    world.windows.Find(FormId::Form5)->close();
    world.PressChord({2, 5});  // Shift
    main->resize(790, 400);
    saved &= Shoot(main, out.filePath(QStringLiteral("Form1-enlarged.png")));

    main->ArmTypingTest();
    saved &= Shoot(main, out.filePath(QStringLiteral("Form1-typing-test.png")));

    qputenv("XDG_DATA_HOME", out.filePath(QStringLiteral("data")).toUtf8());  // the trainer's progress stays here
    LearnWindow* trainer = OpenLearnWindow(world.windows);
    trainer->TakeChord(2);  // a wrong chord, and what the trainer says
    saved &= Shoot(trainer, out.filePath(QStringLiteral("LearnWindow.png")));

    const QPixmap desktop = main->screen()->grabWindow(0);
    saved &= desktop.save(out.filePath(QStringLiteral("desktop.png")));
    return saved ? 0 : 1;
}
