#include "windows/widgets/form_layout.h"

#include <algorithm>

namespace drev {

void SetUpWindow(QWidget* window, const char* formName, const QString& caption, TwipsRect clientArea)
{
    window->setObjectName(QString::fromLatin1(formName));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(caption);
    // setGeometry places the client area (move would place the frame).
    window->setGeometry(clientArea.pixels());
}

void SetBackgroundColour(QWidget* widget, const QColor& colour)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, colour);
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

void StackFrontToBack(const std::vector<QWidget*>& frontToBack)
{
    // Raising from the back forwards leaves the first-listed control on top.
    for (auto it = frontToBack.rbegin(); it != frontToBack.rend(); ++it)
        (*it)->raise();
}

void SetTabOrderByIndex(std::vector<std::pair<int, QWidget*>> byIndex)
{
    std::sort(byIndex.begin(), byIndex.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < byIndex.size(); ++i)
        QWidget::setTabOrder(byIndex[i - 1].second, byIndex[i].second);
}

}  // namespace drev
