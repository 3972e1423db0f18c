// A typing backend that fails while the program types from its event loop:
// the chord comes from the main window's poll timer, as in the program, and
// the failure ends the event loop with status 1 instead of escaping from
// the timer's slot (which would end the program by std::terminate).
#include "tests/windows/test_world.h"

#include "platform/process/key_release_guard.h"
#include "platform/process/typing_failure_guard.h"

#include <QEventLoop>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

using namespace drev;
using namespace drev::test;

namespace {

// Holds Shift over the key-string as a real backend does, and fails at its
// first character, as the uinput typer does when its device is gone.
class FailingBackend final : public KeyActionSink, public KeyHolder {
public:
    void Perform(const KeyActions& actions) override
    {
        ++performed;
        PerformGuarded(*this, actions, [this](const KeyAction& action) {
            if (action.kind == KeyAction::Kind::ModifierDown)
                ++held;
            if (action.kind == KeyAction::Kind::TypeChar)
                throw std::runtime_error("cannot write to /dev/uinput: No such device");
        });
    }
    void ReleaseHeldKeys() noexcept override { held = 0; }

    int performed = 0;
    int held = 0;
    HeldKeysRegistration registration{*this};
};

}  // namespace

class TyperFailureTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void cleanup() { CloseAllWindows(); }

    void aFailingTyperEndsTheEventLoopWithOneLine()
    {
        FailingBackend backend;
        QEventLoop loop;
        QStringList said;
        TypingFailureGuard guard(backend, "uinput", [&](const std::string& line) {
            said << QString::fromStdString(line);
            loop.exit(1);
        });
        KeyStringTyper typer(guard);
        TestWorld world(nullptr, &typer);
        QWidget* main = world.Start();

        // Shift (B and E), then a: typed by the poll timer's ticks.
        const std::vector<std::vector<int>> chords = {{2, 5}, {1}};
        std::size_t next = 0;
        QTimer player;
        connect(&player, &QTimer::timeout, &loop, [&] {
            if (next < 2 * chords.size()) {
                for (int key : chords[next / 2])
                    world.keyboard.SetSwitch(key, next % 2 == 0);
                ++next;
            }
        });
        player.start(200);
        QTimer::singleShot(20000, &loop, [&] { loop.exit(2); });
        const int status = loop.exec();

        QCOMPARE(status, 1);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.front().startsWith(
                     "typing through uinput failed: cannot write to /dev/uinput: No such device; "),
                 qPrintable(said.front()));
        QCOMPARE(backend.held, 0);
        QCOMPARE(backend.performed, 1);
        QVERIFY(main->isVisible());  // the windows close in order afterwards
    }
};

QTEST_MAIN(TyperFailureTest)
#include "typer_failure_test.moc"
