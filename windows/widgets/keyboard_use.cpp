#include "windows/widgets/keyboard_use.h"

#include <QApplication>
#include <QKeyEvent>

namespace drev {

namespace {

// Sees the Escape presses that the window's controls leave to the window
// (a key a control ignores goes on to its parents). Not a shortcut: a
// shortcut is matched before any control, and a key copy that a screen
// reader's bridge sends again could close the window under an open list.
class EscapeCloses final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || watched != parent())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier ||
            QApplication::activePopupWidget() != nullptr)
            return false;
        static_cast<QWidget*>(parent())->close();
        return true;
    }
};

}  // namespace

void CloseOnEscape(QWidget* window)
{
    window->installEventFilter(new EscapeCloses(window));
}

void TypingArea::keyPressEvent(QKeyEvent* event)
{
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && (event->modifiers() & Qt::ControlModifier)) {
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        // The text box's own focusNextPrevChild keeps the focus while Tab
        // types; the widget's moves it.
        QWidget::focusNextPrevChild(!back);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace drev
