// Every window as it appears: caption, client area, background, and each
// control's kind, parent, place, caption, tab order and stacking.
#include "tests/windows/test_world.h"

#include "windows/KEYS10.h"
#include "windows/accessibility/chart_text_view.h"
#include "windows/widgets/picture_area.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <vector>

using namespace drev;
using namespace drev::test;

namespace {

// One expected control. Its position in the list is data as well, since it gives the stacking
// order.
struct ControlRow {
    const char* name;
    const char* kind;  // the Qt class
    const char* parent;  // nullptr: the window itself
    QRect geometry;    // pixels in the parent
    QString caption;   // button text or text-box content
    // Only the order of these numbers is checked, never the numbers themselves, so gaps do no
    // harm.
    int tabIndex;
};

// Everything the tests expect of one window. A new window needs just one more row, since both
// data-driven tests run over the whole table.
struct WindowRow {
    FormId form;
    const char* name;
    QString caption;
    QRect clientArea;
    QColor background;             // invalid: the default window colour
    std::vector<ControlRow> controls;  // front to back within each parent
    const char* picture;           // resource path, or nullptr
    const char* pictureHolder;     // where the picture is drawn
    // In the holder's coordinates, and cut from the asset at the same place, so the picture must
    // start at the holder's top-left corner. It stays empty where there is no picture.
    QRect visiblePatch;            // a part of it that no control covers
};

const QString Button = QStringLiteral("QPushButton");
// These are compared with className(), which includes the namespace of a class declared with
// Q_OBJECT.
const char* const ButtonKind = "QPushButton";
const char* const PictureKind = "drev::PictureArea";
const char* const ChartTextKind = "drev::ChartTextView";

// A chart window: its chart's text in front of the picture area, over the
// client area; the text is the window's one Tab stop.
std::vector<ControlRow> ChartControls(charts::Chart chart, QSize clientArea, QRect holder)
{
    // The text is listed first because it lies in front. A null parent is replaced by the window's
    // own name when the row is checked. The holder may be larger than the client area: in Form4 it
    // is 521 by 177 pixels in a window of 520 by 175.
    return {{"ChartText", ChartTextKind, nullptr, QRect(QPoint(0, 0), clientArea), ChartPlainText(chart), 0},
            {"Picture1", PictureKind, nullptr, holder, "", 1}};
}

const std::vector<WindowRow>& Windows()
{
    // Built at the first call, when the application object already exists, and never changed, so
    // references into it and the row numbers used as test data stay valid. Places are relative to
    // the parent: Command4 of Form1 at (0, 240) is measured in Picture1, not in the window.
    static const std::vector<WindowRow> rows = {
        {FormId::Form1, "Form1",
         "The DREV Back Panel Keyboard in Use   (for other applications as well)     v.5.4",
         {3, 164, 695, 267}, QColor(192, 192, 192),
         {
             {"Command6", ButtonKind, "Form1", {696, 192, 81, 57}, "Timer: 1 min", 8},
             {"Text1", "drev::TypingArea", "Form1", {181, 52, 341, 169}, "", 1},
             {"Command3", ButtonKind, "Form1", {352, 360, 97, 25}, "Status Lines", 3},
             {"Command2", ButtonKind, "Form1", {200, 360, 97, 25}, "Control Lines", 2},
             {"Command1", ButtonKind, "Form1", {40, 360, 97, 25}, "Data Lines", 0},
             {"Picture1", PictureKind, "Form1", {0, 0, 697, 383}, "", 4},
             {"Picture2", PictureKind, "Picture1", {176, 272, 345, 17}, "", 7},
             {"Command5", ButtonKind, "Picture1", {0, 0, 25, 25}, "HW", 6},
             {"Command4", ButtonKind, "Picture1", {0, 240, 25, 25}, "hlp", 5},
         },
         ":/assets/device_front.png", "Picture1", {60, 100, 40, 40}},
        {FormId::Form2, "Form2",
         "DREV Main Characters and HELP       (Click screen when cursor not visible)",
         {2, 21, 608, 187}, QColor(),
         {
             // Tab walks the chart's text, then the buttons by their tab index.
             {"Command1", ButtonKind, "Form2", {552, 0, 57, 25}, "123/SYM", 2},
             {"Command5", ButtonKind, "Form2", {552, 24, 57, 25}, "CONT", 6},
             {"Command6", ButtonKind, "Form2", {552, 48, 57, 25}, "NAVIG", 5},
             {"Command4", ButtonKind, "Form2", {552, 72, 57, 25}, "PUNCT", 4},
             {"Command8", ButtonKind, "Form2", {552, 96, 57, 25}, "inton.", 1},
             {"Command2", ButtonKind, "Form2", {552, 120, 57, 25}, "Indicator", 3},
             {"Command10", ButtonKind, "Form2", {552, 144, 57, 25}, "BACK!", 8},
             {"Command9", ButtonKind, "Form2", {552, 168, 57, 17}, "About", 7},
             {"ChartText", ChartTextKind, "Form2", {0, 0, 552, 187}, ChartPlainText(charts::Chart::MainCharacters), 0},
         },
         ":/assets/main_characters.png", "Form2", {100, 60, 60, 60}},
        {FormId::Form3, "Form3",
         "DREV Evaluation Keyboard Schematic Diagram  -  " DREV_MAKER_URL,
         {303, 76, 491, 142}, QColor(),
         {{"ChartText", ChartTextKind, "Form3", {0, 0, 491, 142}, ChartPlainText(charts::Chart::Schematic), 0}},
         ":/assets/schematic.png", "Form3", {0, 0, 491, 142}},
        {FormId::Form4, "Form4", "DREV Symbols Mode and 123 Mode Characters", {273, 25, 520, 175}, QColor(),
         ChartControls(charts::Chart::Symbols123, {520, 175}, {0, 0, 521, 177}),
         ":/assets/symbols_123.png", "Picture1", {0, 0, 516, 175}},
        {FormId::Form5, "Form5", "DREV Mode indictor", {344, 436, 278, 17}, QColor(224, 224, 224),
         {
             {"Command1", ButtonKind, "Form5", {224, 0, 57, 17}, "Symbols", 1},
             {"Picture1", PictureKind, "Form5", {0, 0, 225, 17}, "", 0},
         },
         nullptr, nullptr, {}},
        {FormId::Form6, "Form6", "DREV Punctuation in all Modes", {349, 50, 442, 163}, QColor(),
         ChartControls(charts::Chart::Punctuation, {442, 163}, {0, 0, 441, 161}),
         ":/assets/punctuation.png", "Picture1", {0, 0, 436, 160}},
        {FormId::Form7, "Form7", "DREV Controls in all Modes", {389, 24, 405, 240}, QColor(),
         ChartControls(charts::Chart::Controls, {405, 240}, {0, 0, 409, 241}),
         ":/assets/controls.png", "Picture1", {0, 0, 402, 240}},
        {FormId::Form8, "Form8", "DREV Navigating in all Modes", {397, 26, 397, 229}, QColor(),
         ChartControls(charts::Chart::Navigation, {397, 229}, {0, 0, 401, 233}),
         ":/assets/navigation.png", "Picture1", {0, 0, 396, 228}},
        {FormId::Form9, "Form9", "DREV Intonation etc in all Modes", {408, 97, 383, 143}, QColor(),
         ChartControls(charts::Chart::Accents, {383, 143}, {0, 0, 385, 145}),
         ":/assets/accents.png", "Picture1", {0, 0, 383, 141}},
        {FormId::Form10, "Form10", "DREV Back Panel Keyboard Evaluation Software", {109, 243, 382, 21}, QColor(),
         {{"Text1", "QLineEdit", "Form10", {0, 0, 385, 33}, CreditLine(), 0}},
         nullptr, nullptr, {}},
        {FormId::Form11, "Form11", "DREV Keyboard on the Back panel of a Wireless Browser/Phone",
         {9, 301, 702, 267}, QColor(),
         {{"Picture1", PictureKind, "Form11", {0, 0, 705, 345}, "", 0}},
         ":/assets/back_panel.png", "Picture1", {0, 0, 686, 265}},
    };
    return rows;
}

QWidget* Child(QWidget* window, const char* name)
{
    // findChild() searches only below the window, but Form2 and Form3 hold their picture
    // themselves and are asked for by name too.
    if (window->objectName() == QLatin1String(name))
        return window;
    return window->findChild<QWidget*>(QString::fromLatin1(name));
}

// The casts also match derived classes, so the TypingArea Text1 is read as a QPlainTextEdit. A
// picture area matches none of them and gives an empty string, as its rows expect.
QString Caption(QWidget* control)
{
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    if (auto* line = qobject_cast<QLineEdit*>(control))
        return line->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(control))
        return text->toPlainText();
    return QString();
}

// The control names by increasing tab index.
QStringList NamesByTabIndex(std::vector<ControlRow> controls)
{
    // Sorts the function's own copy, because the order in the table carries the stacking. For
    // Form1 the result begins Command1, Text1, Command2, Command3, Picture1.
    std::sort(controls.begin(), controls.end(), [](auto& a, auto& b) { return a.tabIndex < b.tabIndex; });
    QStringList names;
    for (const ControlRow& row : controls)
        names << QString::fromLatin1(row.name);
    return names;
}

// The named controls in the order Tab visits them, from the first one on.
QStringList TabWalk(QWidget* window, const QStringList& names)
{
    QStringList visited;
    // The list must not be empty and its first control must exist. The caller sees to both before
    // it gets here.
    QWidget* widget = Child(window, qPrintable(names.front()));
    // The focus chain is a ring that also holds the window and the inner widgets of controls, so
    // the walk takes more steps than there are names. The limit of 200 ends it when a name never
    // turns up.
    for (int step = 0; step < 200 && visited.size() < names.size(); ++step, widget = widget->nextInFocusChain()) {
        // Skips widgets outside the table, and names already met when the ring comes round again.
        if (names.contains(widget->objectName()) && !visited.contains(widget->objectName()))
            visited << widget->objectName();
    }
    // Shorter than the list of names if a control is missing from the chain, so the caller's
    // comparison fails instead of hanging.
    return visited;
}

}  // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void cleanup() { CloseAllWindows(); }

    void windowAndControls_data()
    {
        // The test data is the row's index, so WindowRow needs no meta-type. Row 0 is Form1, and
        // each test is named after its window.
        QTest::addColumn<std::size_t>("row");
        for (std::size_t i = 0; i < Windows().size(); ++i)
            QTest::newRow(Windows()[i].name) << i;
    }

    void windowAndControls()
    {
        QFETCH(std::size_t, row);
        const WindowRow& expected = Windows()[row];
        TestWorld world;
        world.Start();
        QWidget* window = world.windows.Open(expected.form);
        QVERIFY(window != nullptr);

        QCOMPARE(window->objectName(), QString::fromLatin1(expected.name));
        QCOMPARE(window->windowTitle(), expected.caption);
        // For a top-level window geometry() leaves out the frame and title bar, so this is the
        // client area on the screen.
        QCOMPARE(window->geometry(), expected.clientArea);
        // A default-made QColor is invalid and means that the window sets no colour of its own.
        // The expected one is then taken from the running application, since it depends on the
        // system's theme.
        const QColor background = expected.background.isValid()
                                      ? expected.background
                                      : QApplication::palette().color(QPalette::Window);
        QCOMPARE(window->palette().color(QPalette::Window), background);

        for (const ControlRow& control : expected.controls) {
            // Names window and control in the failure message, for example "Form2.Command8"; the
            // row name alone tells only the window.
            const QByteArray what = QByteArray(expected.name) + "." + control.name;
            QWidget* widget = Child(window, control.name);
            QVERIFY2(widget != nullptr, what.constData());
            // An exact match: a plain QPlainTextEdit in place of the TypingArea fails here,
            // although Caption() would read both alike.
            QVERIFY2(QByteArray(widget->metaObject()->className()) == control.kind, what.constData());
            QCOMPARE(widget->parentWidget()->objectName(),
                     QString::fromLatin1(control.parent ? control.parent : expected.name));
            QCOMPARE(widget->geometry(), control.geometry);
            QCOMPARE(Caption(widget), control.caption);
        }

        // Stacking: of two siblings, the earlier-listed one lies in front
        // (Qt lists children back to front).
        const std::vector<ControlRow>& controls = expected.controls;
        // Looks at each pair once. The loop above has already shown that the controls exist, so
        // the pointers here need no check.
        for (std::size_t i = 0; i < controls.size(); ++i) {
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                QWidget* front = Child(window, controls[i].name);
                QWidget* back = Child(window, controls[j].name);
                // Stacking has a meaning only among siblings. In Form1, Picture2 and the buttons
                // Command4 and Command5 lie inside Picture1 and are compared only with each other.
                if (front->parentWidget() != back->parentWidget())
                    continue;
                const QObjectList& siblings = front->parentWidget()->children();
                // Command6 of Form1 is listed before Picture1, so it must have the higher index
                // among the children; otherwise the picture area would cover the button.
                QVERIFY2(siblings.indexOf(front) > siblings.indexOf(back),
                         (QByteArray(controls[i].name) + " in front of " + controls[j].name).constData());
            }
        }

        if (!expected.controls.empty()) {
            // The walk starts at the control with the lowest tab index, so the comparison covers
            // the order from there on, not which control has the focus at first.
            const QStringList tabOrder = NamesByTabIndex(expected.controls);
            QCOMPARE(TabWalk(window, tabOrder), tabOrder);
        }
    }

    // The picture is drawn at the top-left corner of its holder: the
    // visible patch of the window shows the asset's pixels.
    void pictures_data() { windowAndControls_data(); }

    void pictures()
    {
        QFETCH(std::size_t, row);
        const WindowRow& expected = Windows()[row];
        // Form5 and Form10 come this way, because the test shares its rows with
        // windowAndControls().
        if (expected.picture == nullptr)
            QSKIP("this window shows no picture");
        const QImage asset(QString::fromLatin1(expected.picture));
        // Without the resources the image is null. The test is then skipped, so a build without
        // the pictures can still pass the layout checks.
        if (asset.isNull())
            QSKIP("the pictures are not compiled into this build");
        TestWorld world;
        world.Start();
        QWidget* window = world.windows.Open(expected.form);
        QWidget* holder = Child(window, expected.pictureHolder);
        // grab() draws the holder with its children. Where the window itself is the holder, as in
        // Form2 and Form3, the ChartText over the patch is drawn too, so the pixels match only
        // while it lets the picture show through.
        const QImage shown = holder->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect patch = expected.visiblePatch;
        // Both images are brought to the same format first, so a difference in depth or alpha
        // channel between asset and screen does not count.
        QCOMPARE(shown.copy(patch), asset.convertToFormat(QImage::Format_RGB32).copy(patch));
    }

    void iconsOfMainWindowAndIndicator()
    {
        if (QImage(QStringLiteral(":/assets/icon.png")).isNull())
            QSKIP("the pictures are not compiled into this build");
        TestWorld world;
        world.Start();
        // Start() opens both of these windows, so Find() is enough and nothing is opened here.
        for (FormId form : {FormId::Form1, FormId::Form5})
            QVERIFY(!world.windows.Find(form)->windowIcon().isNull());
    }

    void typingAreaFontAndColours()
    {
        TestWorld world;
        QWidget* main = world.Start();
        auto* text = main->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
        // family() gives the name that was asked for, not the font the system chose, so this holds
        // even where that font is not installed.
        QCOMPARE(text->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(text->font().pointSize(), 12);
        QCOMPARE(text->font().styleHint(), QFont::SansSerif);
        QCOMPARE(text->palette().color(QPalette::Base), QColor(Qt::white));
        auto* strip = main->findChild<PictureArea*>(QStringLiteral("Picture2"));
        QCOMPARE(strip->palette().color(QPalette::WindowText), QColor(192, 64, 0));
        // The window's own pink text colour does not reach the picture area.
        auto* picture = main->findChild<PictureArea*>(QStringLiteral("Picture1"));
        // Palette colours pass from a parent to its children unless these set their own. The main
        // window's colour is checked too, so that the black below is known to differ from it.
        QCOMPARE(main->palette().color(QPalette::WindowText), QColor(255, 192, 192));
        QCOMPARE(picture->palette().color(QPalette::WindowText), QColor(Qt::black));
    }

    void timersOfTheMainWindow()
    {
        TestWorld world;
        QWidget* main = world.Start();
        struct Row {
            const char* name;
            bool active;
            int interval;
        };
        // Right after start-up only the poll timer runs. An interval of -1 marks a timer not yet
        // started, whose interval is not compared.
        for (const Row& row : {Row{"Timer1", true, 30}, Row{"Timer2", false, -1}, Row{"Timer3", false, -1}}) {
            auto* timer = main->findChild<QTimer*>(QString::fromLatin1(row.name));
            QVERIFY2(timer != nullptr, row.name);
            // A coarse timer, Qt's default, may be off by some percent of its interval, so the
            // timer type is checked as well.
            QCOMPARE(timer->timerType(), Qt::PreciseTimer);
            QCOMPARE(timer->isActive(), row.active);
            if (row.interval > 0)
                QCOMPARE(timer->interval(), row.interval);
        }
    }

    void creditLineLayout()
    {
        const QString line = CreditLine();
        // The total length and the pattern below work together: the pattern leaves the length of
        // the names open, and the length alone would not notice parts in the wrong order.
        QCOMPARE(line.size(), 58);
        QVERIFY(line.startsWith(QStringLiteral("  By ")));
        // NAME, COMPANY, COUNTRY,  DAY MONTH YEAR
        const QRegularExpression layout(QStringLiteral(R"(^  By [^,]+, [^,]+, [^,]+,  \d{1,2} [A-Z][a-z]+ \d{4}$)"));
        // Each of the first three parts must be free of commas, and two blanks come before the
        // day. The day may have one or two digits, the month is a capitalised word and the year
        // has four digits.
        QVERIFY2(layout.match(line).hasMatch(), qPrintable(line));
    }
};

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
