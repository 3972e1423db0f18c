#include "KEYS2.h"

#include "form_layout.h"

#include <QPainter>
#include <QPushButton>

#include <array>

namespace drev {

namespace {

// The column of buttons, top to bottom and front to back: all 8280 twips
// from the left and 855 wide, each overlapping its neighbour by a pixel.
struct HubButton {
    const char* name;
    const char* caption;
    int top;
    int height;
    int tabIndex;
    FormId opens;
};

constexpr std::array<HubButton, 8> HubButtons{{
    {"Command1", "123/SYM", 0, 375, 1, FormId::Form4},
    {"Command5", "CONT", 360, 375, 5, FormId::Form7},
    {"Command6", "NAVIG", 720, 375, 4, FormId::Form8},
    {"Command4", "PUNCT", 1080, 375, 3, FormId::Form6},
    {"Command8", "inton.", 1440, 375, 0, FormId::Form9},
    {"Command2", "Indicator", 1800, 375, 2, FormId::Form5},
    {"Command10", "BACK!", 2160, 375, 7, FormId::Form11},
    {"Command9", "About", 2520, 255, 6, FormId::Form10},
}};

}  // namespace

Form2::Form2(ProgramWindows& windows)
    : chart_(QStringLiteral(":/assets/main_characters.png"))
{
    SetUpWindow(this,
                "Form2",
                QStringLiteral("DREV Main Characters and HELP       (Click screen when cursor not visible)"),
                {30, 315, 9120, 2805});

    std::vector<QWidget*> frontToBack;
    std::vector<std::pair<int, QWidget*>> tabOrder;
    for (const HubButton& row : HubButtons) {
        auto* button = PlaceControl<QPushButton>(this, row.name, {8280, row.top, 855, row.height});
        button->setText(QString::fromLatin1(row.caption));
        connect(button, &QPushButton::clicked, this, [&windows, row] { windows.Open(row.opens); });
        frontToBack.push_back(button);
        tabOrder.emplace_back(row.tabIndex, button);
    }
    StackFrontToBack(frontToBack);
    SetTabOrderByIndex(tabOrder);
}

void Form2::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, chart_);
}

Form2* OpenForm2(ProgramWindows& windows)
{
    auto* form = new Form2(windows);
    form->show();
    return form;
}

}  // namespace drev
