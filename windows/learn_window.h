// The chord trainer's window: the lessons, the next target and what the
// trainer says about each chord, a "what does this chord do" switch, the
// progress over the sessions as a plot and as text, and every chord of every
// mode as text. It takes the chords the program's engine acts on while it
// is the active window, judged by what they typed and the modes they left;
// what they type is caught and goes nowhere, and the modes its practice
// changed (caps lock, Braille mode...) are put back as they were when the
// window is left or closed.
#pragma once

#include "windows/program_windows.h"
#include "learn/trainer.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class QChartView;

namespace drev {

class LearnWindow : public QWidget {
    Q_OBJECT
public:
    explicit LearnWindow(ProgramWindows& windows);
    ~LearnWindow() override;

    // A chord the engine has just acted on (code 1..63), with what it typed
    // and the modes it left: judged, or explained while "What does this
    // chord do" is on.
    void TakeChord(int code);

    // The plot of the progress, for a look at it.
    QImage PlotImage(QSize size);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void PutModesBack();
    void ShowReference();
    void ShowLesson(int lesson);
    void Say(const QString& text);
    void ShowProgress();
    void KeepSession();

    ChordEngine& engine_;
    ChordCatcher& catcher_;
    // The engine's modes when the window became active, while it is.
    std::optional<ChordEngine::Modes> modesBefore_;
    learn::Trainer trainer_;
    learn::Progress progress_;
    QComboBox* lessons_;
    QLineEdit* prompt_;
    QLineEdit* verdict_;
    QCheckBox* explain_;
    QPlainTextEdit* progressText_;
    QChartView* plot_;
    QPlainTextEdit* reference_;
    std::string referenceTable_;  // the Braille table the reference names; empty: the program's own
    bool referenceShown_ = false;
    bool kept_ = false;
    bool greeted_ = false;  // the first prompt said
};

// Opens the trainer, or brings it to the front if it is open.
LearnWindow* OpenLearnWindow(ProgramWindows& windows);

}  // namespace drev
