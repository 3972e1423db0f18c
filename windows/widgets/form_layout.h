// What every window does to set itself up: its name, caption and client
// area; its controls' places; which control lies in front of which; and the
// order the Tab key walks through them.
#pragma once

#include "windows/widgets/twips.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

namespace drev {

// A top-level window: name, caption, client area on the screen; deleted
// when the user closes it.
void SetUpWindow(QWidget* window, const char* formName, const QString& caption, TwipsRect clientArea);

// A control: its name and its place in the parent's client area.
template <typename Control>
Control* PlaceControl(QWidget* parent, const char* name, TwipsRect geometry)
{
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry.pixels());
    return control;
}

void SetBackgroundColour(QWidget* widget, const QColor& colour);

// Siblings listed from front to back: the first ends up on top.
void StackFrontToBack(const std::vector<QWidget*>& frontToBack);

// Controls with their tab index; Tab visits them by increasing index.
void SetTabOrderByIndex(std::vector<std::pair<int, QWidget*>> controls);

}  // namespace drev
