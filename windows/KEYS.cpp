#include "windows/KEYS.h"

#include "windows/accessibility/accessibility.h"
#include "windows/accessibility/announcer.h"
#include "windows/widgets/form_layout.h"

#include <QCloseEvent>
#include <QIcon>
#include <QShortcut>

#include <array>

namespace drev {

namespace {

constexpr int TestWaitMs = 5000;
constexpr int TestMinuteMs = 60000;
constexpr int TestWarningMs = TestMinuteMs - 10000;

// The three port-monitor buttons: each reads one register of the port.
struct PortMonitorButton {
    // Has to match an entry in MainWindowWords, as SetControlWords finds controls by object name.
    const char* name;
    const char* caption;
    TwipsRect geometry;
    Int16 address;
    const char* label;
};

// The order matters: the constructor uses the row index for monitor[0] to monitor[2] in the
// stacking and tab orders.
constexpr std::array<PortMonitorButton, 3> PortMonitorButtons{{
    {"Command1", "Data Lines", {600, 5400, 1455, 375}, DataRegister, "378h: "},
    {"Command2", "Control Lines", {3000, 5400, 1455, 375}, ControlRegister, "37Ah: "},
    {"Command3", "Status Lines", {5280, 5400, 1455, 375}, StatusRegister, "379h: "},
}};

// What a screen reader says for each control, beside its caption.
constexpr ControlWords MainWindowWords[] = {
    {"Text1", "Typing area",
     "Type here with the chord keys; without a chord keyboard, F D S and J K L of the PC keyboard are the chord "
     "keys, and while any of this program's windows is active they type here, whatever has the focus. Ctrl+Tab "
     "leaves the typing area; Ctrl+Shift+M says the mode"},
    {"Command4", "Help", "Opens the help window with the chart of the main characters"},
    {"Command5", "Wiring schematic", "Opens the wiring schematic of the keyboard"},
    {"Command1", "Data lines", "Reads the data register of the parallel port and prints its value"},
    {"Command2", "Control lines", "Reads the control register of the parallel port and prints its value"},
    {"Command3", "Status lines", "Reads the status register of the parallel port and prints its value"},
    {"Command6", "One-minute typing test",
     "Press Space to start the typing test: the focus goes to the typing area; five seconds later you hear "
     "Timer on, then type with the chord keys for one minute. Ten seconds before the end you hear it; the "
     "result in characters per minute stays in the device picture's text"},
    {"Picture1", "Device picture",
     "The handheld device with the typing area over its screen; the port monitor's readings and the typing "
     "test's messages and result are its text, which Space reads"},
};

// A chord that typed Backspace outside Braille mode: a correction in the
// typing test.
bool TypesBackspace(const ChordEngine& engine, int chord)
{
    return engine.BrailleMode == 0 && engine.Tables().LayoutText[engine.Tables().ChordRow[chord]][LettersColumn] == "{BS}";
}

// A printed line as it is said: the typing test's stars are not read out.
QString SpokenLine(const QString& line) { return QString(line).remove(QLatin1Char('*')).simplified(); }

QPushButton* PlaceButton(QWidget* parent, const char* name, const char* caption, TwipsRect geometry)
{
    auto* button = PlaceControl<QPushButton>(parent, name, geometry);
    button->setText(QString::fromLatin1(caption));
    return button;
}

// Qt's default coarse timers may be off by about 5 percent, which would be up to three seconds in
// the test minute. The parent owns the timer.
QTimer* PreciseTimer(QObject* parent, const char* name)
{
    auto* timer = new QTimer(parent);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setTimerType(Qt::PreciseTimer);
    return timer;
}

}  // namespace

Form1::Form1(ProgramWindows& windows)
    : windows_(windows),
      engine_(windows.engine),
      Timer1(PreciseTimer(this, "Timer1")),
      pollTimer_(Timer1),
      polling_(engine_, pollTimer_, windows.source != nullptr ? windows.wiring : nullptr,
               [this] {
                   if (windows_.source != nullptr)
                       windows_.source->AfterTick();
                   if (const auto chord = chordWatch_.AfterTick(engine_)) {
                       if (engine_.TypingTestOn == 1 && TypesBackspace(engine_, *chord))
                           ++testCorrections_;
                       windows_.ChordActedOn(*chord);
                   }
                   windows_.catcher.EndTick();
                   windows_.afterTick();
               })
{
    SetUpWindow(this,
                "Form1",
                QStringLiteral("The DREV Back Panel Keyboard in Use   (for other applications as well)     v." DREV_SHORT_VERSION),
                {45, 2460, 10425, 4005});
    setWindowIcon(QIcon(QStringLiteral(":/assets/icon.png")));
    // Said each time the focus comes back: the caption without its tail.
    setAccessibleName(QStringLiteral("The DREV Back Panel Keyboard in Use"));
    SetBackgroundColour(this, QColor(192, 192, 192));
    // Text printed on the window's own surface; the picture areas keep
    // their own colours.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor(255, 192, 192));
    setPalette(colours);

    Timer1->setInterval(1000);  // until start-up sets the poll period
    Timer2 = PreciseTimer(this, "Timer2");
    Timer2->setSingleShot(true);
    Timer3 = PreciseTimer(this, "Timer3");
    Timer3->setSingleShot(true);
    tenSecondsLeft_ = PreciseTimer(this, "TenSecondsLeft");
    tenSecondsLeft_->setSingleShot(true);

    auto* Command6 = PlaceButton(this, "Command6", "Timer: 1 min", {10440, 2880, 1215, 855});

    Text1 = PlaceControl<TypingArea>(this, "Text1", {2710, 780, 5120, 2535});
    QFont typingFont(QStringLiteral("MS Sans Serif"), 12);
    typingFont.setStyleHint(QFont::SansSerif);  // the platform's sans-serif where it is absent
    Text1->setFont(typingFont);
    QPalette white = Text1->palette();
    white.setColor(QPalette::Base, Qt::white);
    Text1->setPalette(white);

    std::array<QPushButton*, 3> monitor{};
    for (std::size_t i = 0; i < PortMonitorButtons.size(); ++i) {
        const PortMonitorButton& row = PortMonitorButtons[i];
        monitor[i] = PlaceButton(this, row.name, row.caption, row.geometry);
        connect(monitor[i], &QPushButton::clicked, this,
                [this, row] { ShowPortRegister(row.address, QString::fromLatin1(row.label)); });
    }

    Picture1 = PlaceControl<PictureArea>(this, "Picture1", {0, 0, 10455, 5745});
    Picture1->SetPicture(QPixmap(QStringLiteral(":/assets/device_front.png")));
    Picture2 = PlaceControl<PictureArea>(Picture1, "Picture2", {2640, 4080, 5175, 255});
    Picture2->SetTextColour(QColor(192, 64, 0));
    auto* Command5 = PlaceButton(Picture1, "Command5", "HW", {0, 0, 375, 375});
    auto* Command4 = PlaceButton(Picture1, "Command4", "hlp", {0, 3600, 375, 375});

    StackFrontToBack({Command6, Text1, monitor[2], monitor[1], monitor[0], Picture1});
    StackFrontToBack({Picture2, Command5, Command4});
    SetTabOrderByIndex({{0, monitor[0]}, {1, Text1}, {2, monitor[1]}, {3, monitor[2]}, {4, Picture1},
                        {5, Command4}, {6, Command5}, {7, Picture2}, {8, Command6}});

    windows_.strips.Attach(Strip::Main, Picture2);
    SetControlWords(this, MainWindowWords);
    setAccessibleDescription(QStringLiteral(
        "Closing this window stops the chord keys, Ctrl+Q in any of the program's windows quits. "
        "Ctrl+L opens the chord trainer, Ctrl+Comma the settings"));

    connect(Timer1, &QTimer::timeout, this, [this] { polling_.TimerFired(); });
    connect(Timer3, &QTimer::timeout, this, &Form1::StartTypingTest);
    connect(Timer2, &QTimer::timeout, this, &Form1::EndTypingTest);
    connect(tenSecondsLeft_, &QTimer::timeout, this, [] { Announce(QStringLiteral("Ten seconds left")); });
    connect(Command6, &QPushButton::clicked, this, &Form1::ArmTypingTest);
    // Space on the device picture, a Tab stop, says its text.
    auto* readPicture = new QShortcut(QKeySequence(Qt::Key_Space), Picture1);
    readPicture->setContext(Qt::WidgetShortcut);
    connect(readPicture, &QShortcut::activated, this, [this] {
        const QString text = Picture1->SpokenText();
        Announce(text.isEmpty() ? QStringLiteral("No message") : SpokenLine(text));
    });
    // In every window of the program: the mode said again.
    auto* sayMode = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), this);
    sayMode->setContext(Qt::ApplicationShortcut);
    connect(sayMode, &QShortcut::activated, this, [this] { windows_.strips.SayMode(); });
    connect(Command4, &QPushButton::clicked, this, [this] { windows_.Open(FormId::Form2); });
    connect(Command5, &QPushButton::clicked, this, [this] { windows_.Open(FormId::Form3); });
}

void Form1::Load()
{
    // Goes before Form5 opens, because that window sets IndicatorShown and runs engine steps as it
    // loads.
    engine_.SetEngineStartState();
    windows_.Open(FormId::Form5);
    // Shown before the focus is given: only a visible window takes it.
    show();
    activateWindow();
    Text1->setFocus();
    // The first tick comes from the event loop, after the tables are built.
    polling_.Begin();
    engine_.BuildChordTables();
}

void Form1::closeEvent(QCloseEvent* event)
{
    // The engine is polled only while the main window exists; a source
    // gives its keys back, as they would do nothing now.
    polling_.End();
    if (windows_.source != nullptr)
        windows_.source->Stop();
    Timer2->stop();
    Timer3->stop();
    tenSecondsLeft_->stop();
    event->accept();
}

void Form1::ShowPortRegister(Int16 address, const QString& label)
{
    const Int16 value = windows_.port.vbInp(address);
    const QString line = label + QString::number(value & 0xFF, 16).toUpper() + QLatin1Char('h');
    Picture1->SetSpokenText({});
    Picture1->PrintLine(line);
    Announce(line);
}

void Form1::PrintMessage(const QString& message)
{
    Picture1->Clear();
    Picture1->SetSpokenText({});
    Picture1->PrintLine(message);
    Announce(SpokenLine(message));
}

void Form1::ArmTypingTest()
{
    Timer3->start(TestWaitMs);
    PrintMessage(QStringLiteral(" Click screen and then wait...."));
    Text1->setFocus();  // where the test is typed, also for who cannot click it
}

void Form1::StartTypingTest()
{
    engine_.TypingTestOn = 1;
    engine_.TypedCount = 0;
    testCorrections_ = 0;
    Timer2->start(TestMinuteMs);
    tenSecondsLeft_->start(TestWarningMs);
    PrintMessage(QStringLiteral(" Timer on. Start typing!"));
    Timer3->stop();
    if (isActiveWindow())  // another application keeps its focus
        Text1->setFocus();
}

void Form1::EndTypingTest()
{
    // The count in a sign place: one blank before the digits, one after.
    PrintMessage(QStringLiteral("**** Time is up **** ") + QLatin1Char(' ') + QString::number(engine_.TypedCount) +
                 QLatin1Char(' ') + QStringLiteral("char/min"));
    // Read after the end as the result, with the corrections beside it.
    const QString result = QStringLiteral("Typing test result: %1 char/min, %2 corrected with Backspace")
                               .arg(engine_.TypedCount)
                               .arg(testCorrections_);
    Picture1->SetSpokenText(result);
    Timer2->stop();
    tenSecondsLeft_->stop();
    engine_.TypingTestOn = 0;
}

// Load stays outside the constructor, so the window is complete before it is shown and polled. It
// is created without a Qt parent to delete it.
Form1* OpenForm1(ProgramWindows& windows)
{
    auto* form = new Form1(windows);
    form->Load();
    return form;
}

}  // namespace drev
