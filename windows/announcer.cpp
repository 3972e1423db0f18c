#include "announcer.h"

#include "announcement_node.h"

#include <QApplication>
#include <QPointer>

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

}  // namespace

void Announce(const QString& text) {
    lastText = text;
    QWidget* host = HostWindow();
    if (host == nullptr) return;  // no window left to speak from
    if (!node) node = new AnnouncementNode(host);
    if (node->window() != host) node->setParent(host);
    node->hide();
    node->setAccessibleName(text);
    node->show();
}

QString LastAnnouncement() { return lastText; }

}  // namespace drev
