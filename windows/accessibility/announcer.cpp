#include "windows/accessibility/announcer.h"

#include "windows/accessibility/announcement_node.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace drev {
namespace {

QPointer<AnnouncementNode> node;
QString lastText;

bool CanHost(const QWidget* window) {
    return window != nullptr && window->isVisible() && !window->isMinimized() &&
           window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip;
}

// The node's window while it stays open; otherwise the active window or
// any other visible window of the program.
QWidget* HostWindow() {
    if (node && CanHost(node->window())) return node->window();
    if (CanHost(QApplication::activeWindow())) return QApplication::activeWindow();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (CanHost(window)) return window;
    return nullptr;
}

// Texts announced in one turn of the event loop are said as one, in order
// ("H, Letters"): the screen reader reads the node's name only after the
// turn, so a second text would take the first one's place, and be heard twice.
QStringList pending;

void ShowPending() {
    const QString text = pending.join(QStringLiteral(", "));
    pending.clear();
    QWidget* host = HostWindow();
    if (host == nullptr) return;  // no window left to speak from
    if (!node) node = new AnnouncementNode(host);
    if (node->window() != host) node->setParent(host);
    node->hide();
    node->setAccessibleName(text);
    node->show();
}

}  // namespace

namespace {

void Add(const QString& text, bool first) {
    lastText = text;
    if (pending.contains(text)) return;
    if (first)
        pending.prepend(text);
    else
        pending << text;
    if (pending.size() == 1) QTimer::singleShot(0, qApp, ShowPending);
}

}  // namespace

void Announce(const QString& text) { Add(text, false); }

void AnnounceFirst(const QString& text) { Add(text, true); }

QString LastAnnouncement() { return lastText; }

}  // namespace drev
