// The chart windows with a layout of one's own: the picture drawn from the
// tables, showing the layout's cells; with the built-in layout the
// committed picture.
#include "windows/widgets/chart_pictures.h"
#include "windows/widgets/picture_area.h"
#include "tests/windows/test_world.h"

#include "tests/support/scoped_layout.h"

#include <QtTest>

using namespace drev;
using namespace drev::test;

namespace {

// Opens a chart window in a test world, takes the picture it holds and compares it with the
// bundled image or with what ProgramPicture returns. Both sides are brought to RGB32 first, since
// QImage counts images of different pixel formats as unequal.
QImage Rgb(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_RGB32); }

QImage PictureOf(TestWorld& world, FormId form)
{
    QWidget* window = world.windows.Open(form);
    // A window without a Picture1 yields a null image, which then fails the caller's comparison
    // instead of crashing here.
    auto* holder = window->findChild<PictureArea*>(QStringLiteral("Picture1"));
    const QImage image = holder != nullptr ? Rgb(holder->Picture()) : QImage();
    window->close();
    return image;
}

}  // namespace

class ChartPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void aChartWindowShowsTheLayoutInUse()
    {
        const QImage committed = Rgb(QPixmap(QStringLiteral(":/assets/punctuation.png")));
        // Two null images compare equal, so a missing resource could otherwise match a window
        // without a picture.
        QVERIFY(!committed.isNull());
        {
            TestWorld world;
            QCOMPARE(PictureOf(world, FormId::Form6), committed);
        }
        {
            // Declared before the world, so the layout is set while the world is built and
            // outlasts it.
            drev::testing::ScopedLayout layout("BF symbols X\n");
            TestWorld world;
            const QImage drawn = PictureOf(world, FormId::Form6);
            QCOMPARE(drawn.size(), committed.size());
            // Without this, the next comparison would also pass if both sides were still the
            // committed picture.
            QVERIFY(drawn != committed);
            QCOMPARE(drawn, Rgb(ProgramPicture(QStringLiteral(":/assets/punctuation.png"))));
        }
        // Pictures that show no chord's text never change.
        drev::testing::ScopedLayout layout("BF symbols X\n");
        QCOMPARE(Rgb(ProgramPicture(QStringLiteral(":/assets/schematic.png"))),
                 Rgb(QPixmap(QStringLiteral(":/assets/schematic.png"))));
    }
};

QTEST_MAIN(ChartPicturesTest)
#include "chart_pictures_test.moc"
