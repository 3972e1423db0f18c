// Form1, the main window: the device picture with the typing area over its
// screen, the program's start-up, the poll timer, the port monitor and the
// one-minute typing-speed test.
#pragma once

#include "learn/chord_watch.h"
#include "windows/widgets/keyboard_use.h"
#include "windows/widgets/picture_area.h"
#include "platform/timing/poll_scheduler.h"
#include "windows/program_windows.h"
#include "platform/timing/qt_tick_timer.h"

#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace drev {

class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(ProgramWindows& windows);

    // The start-up sequence: engine start values, the indicator, this
    // window shown with the focus in Text1, the poll timer, the tables.
    void Load();

    // Port monitor: reads one register and prints "LABEL" + hex + "h".
    void ShowPortRegister(Int16 address, const QString& label);

    // A switch changed: a sleeping poll timer wakes with a tick at once,
    // and a release that leaves no key down is typed at once.
    void WakePolling() { polling_.SwitchesChanged(); }

    // Typing-speed test: the button, the end of the 5 s wait, the end of
    // the minute.
    void ArmTypingTest();
    void StartTypingTest();
    void EndTypingTest();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void PrintMessage(const QString& message);

    ProgramWindows& windows_;
    ChordEngine& engine_;

    QTimer* Timer1;  // the poll tick
    QTimer* Timer2;  // the test minute
    QTimer* Timer3;  // the wait before the test minute
    QTimer* tenSecondsLeft_;  // says so, ten seconds before the test minute ends
    int testCorrections_ = 0;  // Backspace chords in the test minute
    QtTickTimer pollTimer_;  // Timer1, as the scheduler drives it
    learn::ChordWatch chordWatch_;  // each chord acted on: for the trainer, and the test's corrections
    PollScheduler polling_;
    PictureArea* Picture1;
    PictureArea* Picture2;
    TypingArea* Text1;
};

// Creates the main window and runs its start-up.
Form1* OpenForm1(ProgramWindows& windows);

}  // namespace drev
