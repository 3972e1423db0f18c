// The qt backend typing into real Qt text widgets, offscreen.
#include "platform/typer/qt_typer.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

namespace drev {

// Everything key-like that reaches a widget, as the widget sees it.
struct SeenKey {
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    // Qt sets this for events that come from the window system; events a program posts itself
    // leave it false.
    bool spontaneous;
    // The defaulted comparison covers all five fields, so one wrong modifier or text is enough to
    // fail an event.
    bool operator==(const SeenKey&) const = default;
};

class KeyRecorder : public QObject {
public:
    std::vector<SeenKey> seen;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            seen.push_back({event->type(), key->key(), key->modifiers(), key->text(), event->spontaneous()});
        }
        // False lets the event go on to the widget, so recording does not change what the widget
        // does.
        return false;
    }
};

class QtTyperTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with the one of the same name without _data: it fills the table, and
    // the test then runs once for each row.
    void typesIntoAPlainTextEdit_data();
    void typesIntoAPlainTextEdit();
    void eventsAreQueuedNotSpontaneousAndCarryKeyModifiersAndText();
    void keysGoToTheWidgetThatHasTheFocusWhenDelivered();

private:
    static void ShowFocused(QWidget& window, QWidget& focus) {
        window.show();
        window.activateWindow();
        // Focus takes effect in an active window, so this wait must come before setFocus;
        // otherwise focusWidget() could still be null at the comparison.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        focus.setFocus();
        QCOMPARE(QApplication::focusWidget(), &focus);
    }
};

void QtTyperTest::typesIntoAPlainTextEdit_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QByteArray>("keyString");  // Windows-1252
    QTest::addColumn<QString>("after");

    QTest::newRow("letters") << "" << QByteArray("abc") << "abc";
    QTest::newRow("capitals") << "" << QByteArray(" THE ") << " THE ";
    // 0xFC, 0xBD, 0xA4 and 0xC5 mean the same in Latin-1, but 0x80 is the euro sign just in
    // Windows-1252, so this row tells the two encodings apart.
    QTest::newRow("outside ASCII") << "" << QByteArray("\xFC\xBD\xA4\xC5\x80") << "ü½¤Å€";
    QTest::newRow("braced") << "" << QByteArray("{}}{{}{~}{^}{%}{+}{(}{)}{[}{]}") << "}{~^%+()[]";
    QTest::newRow("arrows") << "abc" << QByteArray("{LEFT}{LEFT}X") << "aXbc";
    QTest::newRow("backspace") << "abc" << QByteArray("{BS}") << "ab";
    QTest::newRow("delete") << "abc" << QByteArray("{HOME}{DEL}") << "bc";
    QTest::newRow("enter") << "a" << QByteArray("{ENTER}b") << "a\nb";
    // From the end, position 7, the first LEFT goes to 6 and the two shifted ones select back to
    // 4. X then replaces "tw" and leaves "one Xo".
    QTest::newRow("shift selects") << "one two" << QByteArray("{LEFT}+{LEFT}+{LEFT}X") << "one Xo";
    QTest::newRow("ctrl moves by words") << "one two three" << QByteArray("^{LEFT}^{LEFT}X")
                                         << "one Xtwo three";
    QTest::newRow("ctrl right") << "ab cd" << QByteArray("{HOME}^{RIGHT}X") << "ab Xcd";
    // Shift and Ctrl held together select back over "two"; DEL removes the selection and keeps the
    // space before it.
    QTest::newRow("word selected") << "one two" << QByteArray("+(^({LEFT})){DEL}") << "one ";
    QTest::newRow("select all") << "abc" << QByteArray("^ax") << "x";
}

void QtTyperTest::typesIntoAPlainTextEdit() {
    QFETCH(QString, before);
    QFETCH(QByteArray, keyString);
    QFETCH(QString, after);

    QPlainTextEdit edit;
    edit.setPlainText(before);
    // setPlainText leaves the cursor at the start, while the rows count on typing from the end.
    edit.moveCursor(QTextCursor::End);
    ShowFocused(edit, edit);

    QtTyper typer;
    KeyStringTyper(typer).TypeKeyString(keyString.toStdString());
    // The typer only queues its events; this delivers them, so the text must not be read earlier.
    QCoreApplication::processEvents();
    QCOMPARE(edit.toPlainText(), after);
}

void QtTyperTest::eventsAreQueuedNotSpontaneousAndCarryKeyModifiersAndText() {
    QPlainTextEdit edit;
    ShowFocused(edit, edit);
    KeyRecorder recorder;
    edit.installEventFilter(&recorder);

    QtTyper typer;
    KeyStringTyper keys(typer);
    keys.TypeKeyString("%(^(a))");
    keys.TypeKeyString("B");
    QVERIFY(recorder.seen.empty());  // nothing before the event loop runs
    QCoreApplication::processEvents();

    const auto both = Qt::AltModifier | Qt::ControlModifier;
    // A modifier's press already carries its own bit and its release no longer does: Control goes
    // down with Alt and Control set and comes up with Alt alone. Ctrl turns A into the control
    // character 0x01, on press and release alike. The capital B has Shift in its modifiers but no
    // events for the Shift key itself, which makes eight events in all.
    const std::vector<SeenKey> expected = {
        {QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, "", false},
        {QEvent::KeyPress, Qt::Key_Control, both, "", false},
        {QEvent::KeyPress, Qt::Key_A, both, "\x01", false},
        {QEvent::KeyRelease, Qt::Key_A, both, "\x01", false},
        {QEvent::KeyRelease, Qt::Key_Control, Qt::AltModifier, "", false},
        {QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier, "", false},
        {QEvent::KeyPress, Qt::Key_B, Qt::ShiftModifier, "B", false},
        {QEvent::KeyRelease, Qt::Key_B, Qt::ShiftModifier, "B", false},
    };
    // QCOMPARE leaves the test on a mismatch, so the loop below can index both lists with one
    // counter.
    QCOMPARE(recorder.seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const SeenKey& seen = recorder.seen[i];
        QVERIFY2(seen == expected[i],
                 qPrintable(QString("event %1: type %2 key %3 modifiers %4 text %5 spontaneous %6")
                                .arg(i).arg(seen.type).arg(seen.key, 0, 16)
                                .arg(seen.modifiers.toInt(), 0, 16).arg(seen.text.toUtf8().toHex())
                                .arg(seen.spontaneous)));
    }
}

void QtTyperTest::keysGoToTheWidgetThatHasTheFocusWhenDelivered() {
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    ShowFocused(window, *first);

    QtTyper typer;
    KeyStringTyper keys(typer);
    keys.TypeKeyString("a{TAB}b");  // Tab moves the focus before "b" arrives
    QCoreApplication::processEvents();
    QCOMPARE(first->text(), QString("a"));
    QCOMPARE(second->text(), QString("b"));

    // After the Tab the second field has the focus, so the pointer is not null here. Clearing it
    // leaves no widget to receive the next keys.
    QApplication::focusWidget()->clearFocus();
    keys.TypeKeyString("zz");  // no focus: the keys are lost
    QCoreApplication::processEvents();
    // Joining both texts shows that neither field received a "z".
    QCOMPARE(first->text() + second->text(), QString("ab"));
}

}  // namespace drev

int main(int argc, char** argv) {
    // Declared first, so it is destroyed after the application and its folder exists for as long
    // as Qt may use it. The variable has to be set before QApplication is constructed.
    QTemporaryDir runtime;  // a private runtime folder, never the user's
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // A platform chosen by the caller is kept; otherwise the tests run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    drev::QtTyperTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qt_typer_test.moc"
