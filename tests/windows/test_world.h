// Everything the windows need, wired as the program wires it, with a
// simulated keyboard on the port and a typer that records the key-strings.
#pragma once

#include "engine/chord_engine.h"
#include "engine/text/keystring.h"
#include "windows/program_windows.h"
#include "platform/port/simulated/simulated_port.h"
#include "windows/widgets/window_status_strips.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace drev::test {

class RecordingTyper : public KeyTyper {
public:
    void TypeKeyString(const Cp1252String& keyString) override { typed.push_back(keyString); }
    std::vector<Cp1252String> typed;
};

class CountingBeeper : public Beeper {
public:
    void Beep() override { ++beeps; }
    int beeps = 0;
};

// The running program's choices as a test sets them: one left unset cannot
// be had now, and without openSettings no settings window opens.
struct TestChoices : ProgramChoices {
    bool SayTyped(bool on) override
    {
        if (sayTyped)
            sayTyped(on);
        return static_cast<bool>(sayTyped);
    }
    bool UseBrailleTable(const std::string& table) override { return useBrailleTable && useBrailleTable(table); }
    bool UseLayout(const std::string& layout) override { return useLayout && useLayout(layout); }
    void OpenSettings(ProgramWindows&) override
    {
        if (openSettings)
            openSettings();
    }

    std::function<void(bool on)> sayTyped;
    std::function<bool(const std::string& table)> useBrailleTable;
    std::function<bool(const std::string& layout)> useLayout;
    std::function<void()> openSettings;
};

struct TestWorld {
    // source: a chord-key source the windows are told of, as the program's,
    // closing the simulated keyboard's switches.
    explicit TestWorld(Port* otherPort = nullptr, KeyTyper* otherTyper = nullptr, ChordKeySource* source = nullptr)
        : port(otherPort ? *otherPort : keyboard),
          typerInUse(otherTyper ? *otherTyper : typer),
          windows({.engine = engine, .port = port, .strips = strips, .catcher = catcher, .choices = choices,
                   .source = source, .wiring = source != nullptr ? &keyboard : nullptr})
    {
    }

    // Start-up as the program does it: opens the main window.
    QWidget* Start() { return windows.Open(FormId::Form1); }

    // Keys 1 (A) to 6 (F) held for one tick, then all let go: one chord.
    void PressChord(std::initializer_list<int> keys)
    {
        for (int key : keys)
            keyboard.SetSwitch(key, true);
        engine.PollTick();
        keyboard.OpenAllSwitches();
        engine.PollTick();
    }

    SimulatedKeyboardPort keyboard;
    Port& port;
    RecordingTyper typer;
    KeyTyper& typerInUse;
    WindowStatusStrips strips;
    CountingBeeper beeper;
    ChordCatcher catcher{typerInUse};  // as the program puts it before the typer
    ChordEngine engine{{port, catcher, strips, beeper}};
    TestChoices choices;
    ProgramWindows windows;
};

// A control of a window, by its name.
template <typename T = QWidget>
T* Find(QWidget* window, const char* name)
{
    return window->findChild<T*>(QString::fromLatin1(name));
}

// Deletes every window, so that each test starts without any. A top-level
// widget that another owns (a combo box's popup) goes with its owner.
inline void CloseAllWindows()
{
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->parentWidget() == nullptr)
            windows.emplace_back(window);
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The open top-level windows of one form.
inline int OpenCopies(const QString& formName)
{
    int copies = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        copies += window->objectName() == formName && window->isVisible();
    return copies;
}

}  // namespace drev::test
