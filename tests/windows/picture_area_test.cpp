// The picture area and the status strips over it.
#include "windows/widgets/picture_area.h"
#include "windows/widgets/window_status_strips.h"

#include <QtTest>

using namespace drev;

namespace {

// Paints PictureArea widgets into images and reads the pixels back, or asks for the printed lines
// as text, to check printing, clearing, repainting and the routing of the status strips. Render
// uses grab(), which paints a widget that was never shown, and converts to one fixed format so
// that whole images can be compared.
QImage Render(PictureArea& area) { return area.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Rows of pixels that differ from the background colour somewhere.
QList<int> InkedRows(const QImage& image, QColor background, int fromX = 0)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = fromX; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != background) {
                rows << y;
                // One differing pixel is enough, so a row is listed once and the list ascends:
                // first() is the topmost inked row and last() the lowest.
                break;
            }
        }
    }
    return rows;
}

}  // namespace

class PictureAreaTest : public QObject {
    Q_OBJECT

private slots:
    void linesGoOneBelowTheOtherFromTheTopLeftCorner()
    {
        PictureArea area;
        area.resize(200, 80);
        area.PrintLine(QStringLiteral("378h: DFh"));
        const QImage oneLine = Render(area);
        area.PrintLine(QStringLiteral("379h: 7Fh"));
        const QImage twoLines = Render(area);

        const QColor background = area.palette().color(QPalette::Window);
        const QList<int> first = InkedRows(oneLine, background);
        const QList<int> both = InkedRows(twoLines, background);
        // Has to come before first() and last(), which must not be called on an empty list.
        QVERIFY(!first.isEmpty());
        QVERIFY(first.first() < QFontMetrics(area.font()).lineSpacing());  // the top line
        // The second line adds ink only below the first line's rows.
        QVERIFY(both.size() > first.size());
        // If the first line inks rows 3 to 12, new ink in row 18 passes, but in row 2, or in a gap
        // between those rows, it fails.
        for (int row : both)
            QVERIFY(first.contains(row) || row > first.last());
        QCOMPARE(area.PrintedLines(), QStringList({"378h: DFh", "379h: 7Fh"}));
    }

    void clearRemovesTextKeepsPictureAndRestartsAtTheTop()
    {
        QPixmap picture(40, 40);
        picture.fill(Qt::red);
        PictureArea area;
        area.resize(200, 80);
        area.SetPicture(picture);
        area.PrintLine(QStringLiteral("first"));
        const QImage printedOnce = Render(area);
        area.PrintLine(QStringLiteral("second"));
        area.Clear();
        QVERIFY(area.PrintedLines().isEmpty());
        const QImage cleared = Render(area);
        // The last pixel of the 40 by 40 picture; (100, 5) below lies to the right of it, where
        // the window colour has to show.
        QCOMPARE(cleared.pixelColor(39, 39), QColor(Qt::red));
        QCOMPARE(cleared.pixelColor(100, 5), area.palette().color(QPalette::Window));
        // Had Clear kept the old position, this line would land lower than in printedOnce and the
        // images would differ.
        area.PrintLine(QStringLiteral("first"));
        QCOMPARE(Render(area), printedOnce);
    }

    void printedTextSurvivesRepaints()
    {
        PictureArea area;
        area.resize(120, 40);
        area.PrintLine(QStringLiteral("kept"));
        const QImage before = Render(area);
        area.repaint();
        area.update();
        // Render paints the widget anew, so the text must come from what the area keeps.
        QCOMPARE(Render(area), before);
        // Without this, two blank images would pass as equal.
        QVERIFY(InkedRows(before, area.palette().color(QPalette::Window)).size() > 0);
    }

    // The engine's Windows-1252 bytes arrive as Unicode, on the right strip.
    void stripsConvertAndRoute()
    {
        PictureArea indicator;
        PictureArea main;
        WindowStatusStrips strips;
        strips.Attach(Strip::Indicator, &indicator);
        strips.Attach(Strip::Main, &main);

        // In Windows-1252 0xE5 is å, 0x80 is € and 0xA4 is ¤. Read as UTF-8, the three bytes would
        // make a single character instead.
        strips.PrintLine(Strip::Indicator, " abc \xE5\x80\xA4");
        QCOMPARE(indicator.PrintedLines(), QStringList({QString::fromUtf8(" abc å€¤")}));
        QVERIFY(main.PrintedLines().isEmpty());

        strips.PrintLine(Strip::Main, "SHIFT");
        // Main already holds its line here, so a Clear that reached both strips would show.
        strips.Clear(Strip::Indicator);
        QVERIFY(indicator.PrintedLines().isEmpty());
        QCOMPARE(main.PrintedLines(), QStringList({"SHIFT"}));
    }

    // A pending Braille word in any script is shown and said as it is; the
    // line before it stays the engine's Windows-1252 text.
    void pendingWordInItsOwnScript()
    {
        PictureArea indicator;
        WindowStatusStrips strips;
        strips.Attach(Strip::Indicator, &indicator);
        strips.PrintLineWithText(Strip::Indicator, " el.ctb  Word: ", U"\u03c8\u03c5\u03c7\u03ae");
        QCOMPARE(indicator.PrintedLines(), QStringList({QString::fromUtf8(" el.ctb  Word: \u03c8\u03c5\u03c7\u03ae")}));
        QVERIFY2(indicator.accessibleName().endsWith(QString::fromUtf8("\u03c8\u03c5\u03c7\u03ae")),
                 qPrintable(indicator.accessibleName()));
    }

    void aStripWhoseWindowIsGoneIgnoresCalls()
    {
        WindowStatusStrips strips;
        // On the heap, so that it can be deleted while strips still refers to it.
        auto* area = new PictureArea;
        strips.Attach(Strip::Main, area);
        delete area;
        QCOMPARE(strips.Area(Strip::Main), nullptr);
        // These calls have nothing to compare: the test is that they return.
        strips.Clear(Strip::Main);
        strips.PrintLine(Strip::Main, "abc  ");
        strips.PrintLine(Strip::Indicator, " abc  ");  // never attached
    }
};

// Creates the QApplication that the widgets need before the slots run.
QTEST_MAIN(PictureAreaTest)
#include "picture_area_test.moc"
