#include "windows/accessibility/announcement_node.h"

namespace drev {

AnnouncementNode::AnnouncementNode(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Announcement"));
    // Paints nothing (no background of its own), takes no clicks or focus.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
}

}  // namespace drev
