#include "accessibility.h"

#include "announcement_node.h"
#include "picture_area.h"

#include <QAccessibleWidget>

namespace drev {
namespace {

// A picture area: its role (a picture, or a status bar), and what it
// prints as text, in words where the area says so.
class PictureAreaAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PictureAreaAccessible(PictureArea* area) : QAccessibleWidget(area, area->AccessibleRole()) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Read only, without a caret or a selection.
    QString text(int startOffset, int endOffset) const override
    {
        return Text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(Text().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    QString Text() const { return static_cast<const PictureArea*>(widget())->SpokenText(); }
};

QAccessibleInterface* ProgramWidgetInterface(const QString& className, QObject* object)
{
    if (!object->isWidgetType() || !className.startsWith(QLatin1String("drev::")))
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (auto* area = qobject_cast<PictureArea*>(widget))
        return new PictureAreaAccessible(area);
    if (qobject_cast<AnnouncementNode*>(widget))
        return new QAccessibleWidget(widget, QAccessible::Notification);
    // A frame named by its caption, not a filler.
    if (widget->isWindow())
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces()
{
    static const bool installed = (QAccessible::installFactory(ProgramWidgetInterface), true);
    (void)installed;
}

void SetControlWords(QWidget* window, std::span<const ControlWords> words)
{
    for (const ControlWords& control : words) {
        auto* widget = window->findChild<QWidget*>(QString::fromLatin1(control.control));
        Q_ASSERT_X(widget != nullptr, "SetControlWords", control.control);
        if (widget == nullptr) continue;
        widget->setAccessibleName(QString::fromUtf8(control.name));
        widget->setAccessibleDescription(QString::fromUtf8(control.description));
    }
}

}  // namespace drev
