// The program's windows, Form1 to Form11. Each exists at most once: opening
// a window that is closed creates and shows it (running its load steps);
// opening one that is open brings it to the front. Nothing here blocks.
#pragma once

#include "windows/chord_catcher.h"
#include "windows/program_choices.h"
#include "engine/chord_engine.h"
#include "platform/source/chord_key_source.h"
#include "platform/port/simulated/simulated_port.h"
#include "windows/widgets/window_status_strips.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace drev {

enum class FormId { Form1 = 1, Form2, Form3, Form4, Form5, Form6, Form7, Form8, Form9, Form10, Form11 };

class LearnWindow;

class ProgramWindows {
public:
    // What the program gives its windows, for as long as they live.
    struct Services {
        ChordEngine& engine;
        Port& port;  // the port the engine scans
        WindowStatusStrips& strips;
        // Between the engine and its typer: catches what the chords type
        // while the trainer is the active window, as these windows tell it.
        ChordCatcher& catcher;
        ProgramChoices& choices;
        // The source that closes the wiring's switches, if any: the poll
        // timer then sleeps at rest, the source hears of every tick, and
        // closing the main window stops it.
        ChordKeySource* source = nullptr;
        const SimulatedKeyboardPort* wiring = nullptr;  // the switches that source closes
        // The chord keys type into other applications: the indicator stays
        // above other windows and never takes the keyboard focus.
        bool typingElsewhere = false;
        // Runs after every poll tick (the tick reports of DREV_REPORT_TICKS).
        std::function<void()> afterTick = [] {};
    };

    explicit ProgramWindows(const Services& services);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    QWidget* Open(FormId form);
    QWidget* Find(FormId form) const;  // nullptr while the window is closed
    QWidget* FindLearnWindow() const { return learnWindow_; }  // nullptr once it has gone

    // A switch of the simulated wiring changed: wakes the main window's
    // poll timer if it sleeps.
    void SwitchesChanged();

    ChordEngine& engine;
    Port& port;
    WindowStatusStrips& strips;
    ChordCatcher& catcher;
    ChordKeySource* const source;
    const SimulatedKeyboardPort* const wiring;
    const bool typingElsewhere;
    const std::function<void()> afterTick;

    // The program's choices, changed from the settings window; each says
    // whether it is in effect now.
    bool SayTyped(bool on) { return choices_.SayTyped(on); }
    bool UseBrailleTable(const std::string& table);
    bool UseLayout(const std::string& layout);
    void OpenSettings() { choices_.OpenSettings(*this); }

    // Each chord the engine acts on goes to the window that began listening
    // last and has not stopped (the trainer, the layout editor for one
    // chord); when that window goes, the one before it hears again.
    void ListenToChords(QObject* window, std::function<void(int code)> heard);
    void StopListening(QObject* window);
    void ChordActedOn(int code);

    // Every window of the program is shown through here, so that each has
    // the same keys and the program's icon: Ctrl+Q quits, Ctrl+Comma opens
    // the settings, Ctrl+L the chord trainer, and Escape closes the window
    // (but the main window, and the indicator, where it gives the focus
    // back). Open does it for Form1 to Form11.
    void AddShortcuts(QWidget* window, bool escapeCloses = true);

private:
    friend LearnWindow* OpenLearnWindow(ProgramWindows& windows);

    struct ChordListener {
        QPointer<QObject> window;
        std::function<void(int code)> heard;
    };

    ProgramChoices& choices_;
    std::array<QPointer<QWidget>, 12> open_{};  // indexed by form number
    QPointer<QWidget> learnWindow_;              // the trainer's window, while open
    std::vector<ChordListener> chordListeners_;  // the last one hears
};

// Brings an open window to the front and gives it the focus, unless it
// never takes the focus (Qt::WindowDoesNotAcceptFocus).
void BringToFront(QWidget* window);

}  // namespace drev
