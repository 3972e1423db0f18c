#include "windows/KEYS5.h"

#include "windows/accessibility/accessibility.h"
#include "windows/widgets/form_layout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QPushButton>
#include <QShortcut>

namespace drev {

namespace {

// The caption stays as it is; a screen reader says the name right.
const char* const SpokenCaption = "DREV Mode indicator";

constexpr ControlWords IndicatorWords[] = {
    {"Command1", "Symbols and 123 chart", "Opens the chart of the Symbols and 123 modes"},
};

}  // namespace

Form5::Form5(ProgramWindows& windows) : windows_(windows)
{
    const TwipsRect clientArea{5160, 6540, 4170, 255};
    SetUpWindow(this, "Form5", QStringLiteral("DREV Mode indictor"), clientArea);
    if (windows_.typingElsewhere) {
        // The user types into another application: the indicator stays in
        // sight and leaves the focus there, also when shown or clicked.
        setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    // The client area shows exactly the strip and the button.
    setFixedSize(clientArea.pixels().size());
    setWindowIcon(QIcon(QStringLiteral(":/assets/icon.png")));
    SetBackgroundColour(this, QColor(224, 224, 224));

    auto* Command1 = PlaceControl<QPushButton>(this, "Command1", {3360, 0, 855, 255});
    Command1->setText(QStringLiteral("Symbols"));
    auto* Picture1 = PlaceControl<PictureArea>(this, "Picture1", {0, 0, 3375, 255});

    StackFrontToBack({Command1, Picture1});
    SetTabOrderByIndex({{0, Picture1}, {1, Command1}});

    windows_.strips.Attach(Strip::Indicator, Picture1);
    setAccessibleName(QString::fromLatin1(SpokenCaption));
    SetControlWords(this, IndicatorWords);
    connect(Command1, &QPushButton::clicked, this, [this] { windows_.Open(FormId::Form4); });

    // Escape gives the focus back to the window it came from (the help
    // window's Indicator button brings it here); the indicator stays open.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now != nullptr && now->window() == this && old != nullptr && old->window() != this)
            cameFrom_ = old->window();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        QWidget* back = cameFrom_ ? cameFrom_.data() : windows_.Find(FormId::Form1);
        if (back != nullptr) BringToFront(back);
    });
}

void Form5::LoadSteps()
{
    ChordEngine& engine = windows_.engine;
    engine.IndicatorShown = 1;
    // Shown before anything is printed, so the line lands on a visible window.
    show();
    engine.IndicatorLoadSteps();
}

void Form5::closeEvent(QCloseEvent* event)
{
    // Sets IndicatorShown to 0 and prints the line into the main window's
    // strip, which ignores it when the main window is already gone.
    windows_.engine.IndicatorCloseSteps();
    event->accept();
}

Form5* OpenForm5(ProgramWindows& windows)
{
    auto* form = new Form5(windows);
    form->LoadSteps();
    return form;
}

}  // namespace drev
