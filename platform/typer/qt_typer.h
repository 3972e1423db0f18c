// The "qt" backend: the key actions become QKeyEvents for the program's own
// windows, as the practice keyboard needs, so that what the engine types
// never passes through the system's keyboard and is never read back as
// chord keys.
//
// Each event is posted (queued, so TypeKeyString returns at once) and, when
// the event loop delivers it, handed to the widget that has the focus at
// that moment, as a real key would be: after "{TAB}" the next keys go to
// the next field. The events are of a type of their own, TypedKeyEvent,
// which tells them apart from the user's keys (see IsTypedByThisProgram).
// Keys with no focused widget are lost.
//
// Nothing is ever held outside the program, so this backend needs no
// release on a signal.
#pragma once

#include "engine/text/keystring.h"

#include <QKeyEvent>
#include <QObject>
#include <QWidget>

#include <memory>

namespace drev {

// A key event this program typed into its own windows. The user's keys
// cannot be told apart by QEvent::spontaneous(): while an accessibility
// client listens, Qt's AT-SPI bridge holds every key of the window system
// back and delivers a plain, non-spontaneous copy once the client has seen
// it. A type of their own is a mark that no route of the user's keys gives.
class TypedKeyEvent final : public QKeyEvent {
public:
    using QKeyEvent::QKeyEvent;
    TypedKeyEvent* clone() const override { return new TypedKeyEvent(*this); }
};

bool IsTypedByThisProgram(const QEvent& event);

// The widget that takes the typed keys while any of the program's windows
// is active, whichever of its controls has the focus (the main window's
// typing area: the practice keys still type there after a click on a
// button or in another window). Without one, the focused widget does.
void SetTypingArea(QWidget* area);

class QtTyper final : public KeyActionSink {
public:
    QtTyper();
    ~QtTyper() override;
    QtTyper(const QtTyper&) = delete;
    QtTyper& operator=(const QtTyper&) = delete;

    void Perform(const KeyActions& actions) override;

private:
    void Post(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text);

    std::unique_ptr<QObject> relay_;
    Qt::KeyboardModifiers held_;
};

}  // namespace drev
