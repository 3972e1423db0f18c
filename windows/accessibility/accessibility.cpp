#include "windows/accessibility/accessibility.h"

#include "windows/accessibility/announcement_node.h"
#include "windows/widgets/picture_area.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>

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

    // Read only, without a caret or a selection. The widget's own text(Text)
    // stays visible beside the text interface's.
    using QAccessibleWidget::text;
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

// A ChoiceList: its name is its label with its choice, and no label
// relation stands in for it; its value is the choice.
class ListWithChoiceAccessible final : public QAccessibleWidget {
public:
    explicit ListWithChoiceAccessible(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return List()->currentText();
        return QAccessibleWidget::text(t);
    }

    // As in Qt's own: the one child is the list that opens, and the state
    // says whether it is open.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(List()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child != nullptr && child->object() == List()->view() ? 0 : -1;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = List()->view()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto related = QAccessibleWidget::relations(match);
        related.removeIf([](const auto& relation) { return relation.second & QAccessible::Label; });
        return related;
    }

private:
    QComboBox* List() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* ProgramWidgetInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("drev::ChoiceList"))
        return new ListWithChoiceAccessible(static_cast<ChoiceList*>(object));
    // A plain widget made a dialog window (the settings window): a dialog.
    if (className == QLatin1String("QWidget") && static_cast<QWidget*>(object)->isWindow() &&
        static_cast<QWidget*>(object)->windowType() == Qt::Dialog)
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
    if (!object->isWidgetType() || !className.startsWith(QLatin1String("drev::")))
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (auto* area = qobject_cast<PictureArea*>(widget))
        return new PictureAreaAccessible(area);
    if (qobject_cast<AnnouncementNode*>(widget))
        return new QAccessibleWidget(widget, QAccessible::Notification);
    // A frame (or a dialog) named by its caption, not a filler.
    if (widget->isWindow())
        return new QAccessibleWidget(widget,
                                     widget->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window);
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

void NameWithChoice(ChoiceList* list, const QString& name)
{
    const auto named = [list, name] { list->setAccessibleName(name + QStringLiteral(": ") + list->currentText()); };
    named();
    QObject::connect(list, &QComboBox::currentIndexChanged, list, named);
}

}  // namespace drev
