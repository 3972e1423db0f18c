// The program's windows, Form1 to Form11. Each exists at most once: opening
// a window that is closed creates and shows it (running its load steps);
// opening one that is open brings it to the front. Nothing here blocks.
#pragma once

#include "windows/chord_catcher.h"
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

class ProgramWindows {
public:
    ProgramWindows(ChordEngine& engine, Port& port, WindowStatusStrips& strips);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    QWidget* Open(FormId form);
    QWidget* Find(FormId form) const;  // nullptr while the window is closed

    // A switch of the simulated wiring changed: wakes the main window's
    // poll timer if it sleeps.
    void SwitchesChanged();

    ChordEngine& engine;
    Port& port;
    WindowStatusStrips& strips;

    // Set before the main window opens. The source that closes the
    // wiring's switches, if any: the poll timer then sleeps at rest, the
    // source hears of every tick, and closing the main window stops it.
    ChordKeySource* source = nullptr;
    const SimulatedKeyboardPort* wiring = nullptr;  // the switches that source closes
    // Runs after every poll tick, if set (the tick reports of DREV_REPORT_TICKS).
    std::function<void()> afterTick;
    // The chord keys type into other applications: the indicator stays
    // above other windows and never takes the keyboard focus.
    bool typingElsewhere = false;

    // Each chord the engine acts on, while someone listens (the trainer).
    std::function<void(int code)> chordActedOn;
    // Between the engine and its typer, if set: catches what the chords
    // type while the trainer is the active window.
    ChordCatcher* catcher = nullptr;
    // Switches the saying of what each chord typed (--say-typed), if set:
    // the settings window changes it at once.
    std::function<void(bool on)> sayTyped;
    // Switches the Braille mode's table (a liblouis file name; empty: the
    // program's own), if set; false when it cannot be had now.
    std::function<bool(const std::string& table)> useBrailleTable;
    // Switches the layout (a layout's name or file; empty: the built-in
    // one), if set; false when it cannot be had now.
    std::function<bool(const std::string& layout)> useLayout;
    QPointer<QWidget> learnWindow;  // the trainer's window, while open

    // Ctrl+Comma in any of the program's windows: set by the program when
    // it has a settings window.
    std::function<void()> openSettings;
    // Every window of the program is shown through here, so that each has
    // the same keys and the program's icon: Ctrl+Q quits, Ctrl+Comma opens
    // the settings, Ctrl+L the chord trainer, and Escape closes the window
    // (but the main window, and the indicator, where it gives the focus
    // back). Open does it for Form1 to Form11.
    void AddShortcuts(QWidget* window, bool escapeCloses = true);

    // Entries a window adds to the tray menu ("Learn the chords"), shown
    // above its Settings entry; the tray hears of each added later.
    struct MenuEntry {
        QString text;
        std::function<void()> triggered;
    };
    void AddMenuEntry(MenuEntry entry);
    const std::vector<MenuEntry>& MenuEntries() const { return menuEntries_; }
    std::function<void(const MenuEntry&)> menuEntryAdded;

private:
    std::array<QPointer<QWidget>, 12> open_{};  // indexed by form number
    std::vector<MenuEntry> menuEntries_;
};

// Brings an open window to the front and gives it the focus, unless it
// never takes the focus (Qt::WindowDoesNotAcceptFocus).
void BringToFront(QWidget* window);

}  // namespace drev
