// The announcer's node: an invisible, unfocusable child widget whose
// accessible role is "notification" (see accessibility.cpp).
#pragma once

#include <QWidget>

namespace drev {

class AnnouncementNode : public QWidget {
    Q_OBJECT
public:
    explicit AnnouncementNode(QWidget* parent);
};

}  // namespace drev
