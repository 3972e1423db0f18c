// Keyboard use beyond the Tab order: Escape closes a window that only shows
// something, and Ctrl+Tab leaves the typing area, where Tab types a tab.
#pragma once

#include <QPlainTextEdit>
#include <QWidget>

namespace drev {

// Escape anywhere in the window closes it, when no control takes the key
// itself: an open drop-down list or menu closes, and only that.
void CloseOnEscape(QWidget* window);

// The main window's typing area: Tab and Shift+Tab type as in any text box,
// Ctrl+Tab and Ctrl+Shift+Tab move the focus on and back.
class TypingArea : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace drev
