#include "windows/KEYS2.h"

#include "windows/widgets/chart_pictures.h"
#include "windows/accessibility/chart_text_view.h"
#include "windows/widgets/form_layout.h"
#include "windows/learn_window.h"

#include <QPainter>
#include <QPushButton>

#include <array>

namespace drev {

namespace {

// The column of buttons, top to bottom and front to back: all 8280 twips
// from the left and 855 wide, each overlapping its neighbour by a pixel.
// The Tab key walks the chart's text first, then the buttons by their tab
// index.
struct HubButton {
    const char* name;
    const char* caption;
    int top;
    int height;
    int tabIndex;
    FormId opens;
    const char* spokenName;  // what a screen reader says for the caption
    const char* description;
};

constexpr std::array<HubButton, 8> HubButtons{{
    {"Command1", "123/SYM", 0, 375, 1, FormId::Form4, "Symbols and 123 chart",
     "Opens the chart of the Symbols and 123 modes"},
    {"Command5", "CONT", 360, 375, 5, FormId::Form7, "Control chords chart",
     "Opens the chart of the mode chords and control keys"},
    {"Command6", "NAVIG", 720, 375, 4, FormId::Form8, "Navigation chart",
     "Opens the chart of the arrow, page and word chords"},
    {"Command4", "PUNCT", 1080, 375, 3, FormId::Form6, "Punctuation chart",
     "Opens the chart of the punctuation chords"},
    {"Command8", "inton.", 1440, 375, 0, FormId::Form9, "Accent marks chart",
     "Opens the chart of the accent marks"},
    {"Command2", "Indicator", 1800, 375, 2, FormId::Form5, "Mode indicator",
     "Opens the mode indicator window"},
    {"Command10", "BACK!", 2160, 375, 7, FormId::Form11, "Back panel picture",
     "Opens the picture of the keyboard on the device's back panel"},
    {"Command9", "About", 2520, 255, 6, FormId::Form10, "About", "Opens the About window"},
}};

// The chart is drawn at the top-left corner; its text lies over the part
// that the buttons leave free.
constexpr TwipsRect ChartArea{0, 0, 8280, 2805};

}  // namespace

Form2::Form2(ProgramWindows& windows)
    : chart_(ProgramPicture(QStringLiteral(":/assets/main_characters.png")))
{
    SetUpWindow(this,
                "Form2",
                QStringLiteral("DREV Main Characters and HELP       (Click screen when cursor not visible)"),
                {30, 315, 9120, 2805});
    const QString hiddenTools = QStringLiteral("The main window's port monitor and typing test lie beyond its first "
                                               "size: enlarge it to see them, or reach them with Tab.");
    setAccessibleDescription(QStringLiteral("The chart of the main characters, and buttons that open the other charts. "
                                            "Ctrl+L opens the chord trainer, Escape closes the window. ") +
                             hiddenTools);
    setToolTip(hiddenTools);  // for who sees the window

    auto* chartText = new ChartTextView(this, charts::Chart::MainCharacters, ChartArea.pixels());
    std::vector<QWidget*> frontToBack;
    std::vector<std::pair<int, QWidget*>> tabOrder{{-1, chartText}};
    for (const HubButton& row : HubButtons) {
        auto* button = PlaceControl<QPushButton>(this, row.name, {8280, row.top, 855, row.height});
        button->setText(QString::fromLatin1(row.caption));
        button->setAccessibleName(QString::fromUtf8(row.spokenName));
        button->setAccessibleDescription(QString::fromUtf8(row.description));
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
