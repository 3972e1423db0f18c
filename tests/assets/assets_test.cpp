// The pictures: what is committed under assets/ is what the generator draws,
// in the sizes and colour depths the windows expect, and the drawing code
// reads the chords from the layout table.
#include "tools/make-assets/drawing/chord_group.h"
#include "tools/make-assets/drawing/key_diagram.h"
#include "tools/make-assets/drawing/layout_labels.h"
#include "tools/make-assets/pictures.h"
#include "tests/support/scoped_layout.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <stdexcept>

namespace drev::assets {
namespace {

const QString CommittedDir = QStringLiteral(DREV_ASSETS_DIR);

// The header fields of a PNG file that fix its size and colour model.
struct PngHeader {
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0;  // colour type 2 is RGB, 3 a palette
    int paletteEntries = 0;
    bool hasTransparency = false;
};

std::uint32_t BigEndian(const QByteArray& bytes, qsizetype at) {
    const auto byte = [&](qsizetype i) { return std::uint32_t(std::uint8_t(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

PngHeader ReadPngHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("\x89PNG\r\n\x1a\n")) throw std::runtime_error(path.toStdString() + " is no PNG");
    PngHeader header;
    for (qsizetype at = 8; at + 8 <= bytes.size();) {
        const std::uint32_t length = BigEndian(bytes, at);
        const QByteArray type = bytes.mid(at + 4, 4);
        if (type == "IHDR") {
            header.width = BigEndian(bytes, at + 8);
            header.height = BigEndian(bytes, at + 12);
            header.bitDepth = std::uint8_t(bytes[at + 16]);
            header.colourType = std::uint8_t(bytes[at + 17]);
        } else if (type == "PLTE") {
            header.paletteEntries = int(length / 3);
        } else if (type == "tRNS") {
            header.hasTransparency = true;
        }
        at += 12 + length;
    }
    return header;
}

TEST(CommittedPictures, HaveTheirSizesAndColourDepths) {
    for (const Picture& picture : AllPictures()) {
        SCOPED_TRACE(picture.fileName);
        const PngHeader header = ReadPngHeader(QDir(CommittedDir).filePath(picture.fileName));
        EXPECT_EQ(header.width, std::uint32_t(picture.size.width()));
        EXPECT_EQ(header.height, std::uint32_t(picture.size.height()));
        EXPECT_EQ(header.bitDepth, 8);
        EXPECT_FALSE(header.hasTransparency);
        if (QByteArray(picture.fileName) == "icon.png") {
            EXPECT_EQ(header.colourType, 3);  // indexed
            EXPECT_EQ(header.paletteEntries, 16);
        } else {
            EXPECT_EQ(header.colourType, 2);  // 24-bit RGB, no alpha
        }
    }
}

TEST(CommittedPictures, AreWhatTheGeneratorDrawsPixelForPixel) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess generator;
    generator.start(QStringLiteral(DREV_MAKE_ASSETS), {out.path()});
    ASSERT_TRUE(generator.waitForFinished(60000));
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
    for (const Picture& picture : AllPictures()) {
        SCOPED_TRACE(picture.fileName);
        const QImage drawn(QDir(out.path()).filePath(picture.fileName));
        const QImage committed(QDir(CommittedDir).filePath(picture.fileName));
        ASSERT_FALSE(drawn.isNull());
        ASSERT_FALSE(committed.isNull());
        EXPECT_TRUE(drawn.convertToFormat(QImage::Format_RGB32) == committed.convertToFormat(QImage::Format_RGB32))
            << "assets/ is out of date: run the target assets-regenerate and commit the PNGs";
    }
}

// The program draws a layout's charts in its own process, as here: with the
// built-in layout that is the committed pictures again.
TEST(RunTimeCharts, DrawnFromTheBuiltInTablesAreTheCommittedPictures) {
    for (const Picture& picture : AllPictures()) {
        SCOPED_TRACE(picture.fileName);
        const QImage committed(QDir(CommittedDir).filePath(picture.fileName));
        EXPECT_TRUE(picture.draw().convertToFormat(QImage::Format_RGB32) ==
                    committed.convertToFormat(QImage::Format_RGB32));
    }
}

// The box of the pixels in which two pictures of one size differ.
QRect Difference(const QImage& a, const QImage& b) {
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
    return box;
}

// A changed cell shows its new text where the chart draws that chord, and
// nowhere else: above the chord's diagram for Symbols mode, below it for the
// other modes, and a chord further along the row further right.
QRect ChangedBy(const QImage& builtIn, std::string_view layoutText, QImage (*draw)()) {
    testing::ScopedLayout layout(layoutText);
    return Difference(builtIn, draw());
}

TEST(RunTimeCharts, AChangedCellShowsItsTextAtItsChordsPlace) {
    const QImage builtIn = DrawPunctuation();
    const QRect bfAbove = ChangedBy(builtIn, "BF symbols X\n", DrawPunctuation);
    const QRect bfBelow = ChangedBy(builtIn, "BF letters \xC5\x81\n", DrawPunctuation);  // Ł
    const QRect ceAbove = ChangedBy(builtIn, "CE symbols X\n", DrawPunctuation);
    ASSERT_TRUE(bfAbove.isValid() && bfBelow.isValid() && ceAbove.isValid());
    EXPECT_LT(bfAbove.bottom(), bfBelow.top());
    EXPECT_TRUE(bfAbove.left() <= bfBelow.right() && bfBelow.left() <= bfAbove.right())
        << "one chord's two cells, one above the other";
    EXPECT_LT(bfAbove.right(), ceAbove.left());
    EXPECT_LT(bfAbove.width(), builtIn.width() / 6) << "one label changed, not the row";

    // In the hub's chart a group's base is named by its own cell.
    EXPECT_TRUE(ChangedBy(DrawMainCharacters(), "DE letters \xC3\x9F\n", DrawMainCharacters).isValid());
}

TEST(Generator, RefusesBadCommandLines) {
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* stderrHas;
    };
    const Case cases[] = {
        {{}, 2, "missing the output folder"},
        {{"--colour"}, 2, "unknown option '--colour'"},
        {{"a", "b"}, 2, "more than one output folder"},
        {{"/nonexistent/folder"}, 1, "is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess generator;
        generator.start(QStringLiteral(DREV_MAKE_ASSETS), c.arguments);
        ASSERT_TRUE(generator.waitForFinished(60000));
        EXPECT_EQ(generator.exitCode(), c.exitCode);
        const QString error = QString::fromUtf8(generator.readAllStandardError());
        EXPECT_TRUE(error.contains(c.stderrHas)) << error.toStdString();
        EXPECT_EQ(error.count('\n'), 1) << "one line on stderr";
    }
}

TEST(DisplayText, ShowsKeyStringsAsAPersonReadsThem) {
    struct Case {
        const char* keyString;
        const char* shown;  // UTF-8
    };
    const Case cases[] = {
        {"h", "h"},
        {"{+}", "+"},
        {"{}}", "}"},
        {"{~}", "~"},
        {"\xA5", "\u00A5"},  // ¥ from its Windows-1252 byte
        {"\xFC", "\u00FC"},  // ü
        {"\xB4", "\u00B4"},  // acute accent
        {"{UP}", "\u2191"},
        {"{PGDN}", "Page down"},
        {"{F10}", "F10"},
        {"^{LEFT}", "Ctrl+\u2190"},
        {"{UP}{UP}{RIGHT}", "\u2191\u2191\u2192"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DisplayText(c.keyString), QString::fromUtf8(c.shown)) << c.keyString;
    EXPECT_EQ(CaptionText(" "), "Space");
}

TEST(LayoutLookups, FindTheChordThatTypesACell) {
    struct Case {
        const char* keyString;
        int column;
        int chord;
        const char* keys;
    };
    const Case cases[] = {
        {"h", 1, 25, "A+D+E"},
        {"g", 1, 24, "D+E"},
        {"\xFC", 1, 5, "A+C"},  // ü
        {"0", 3, 24, "D+E"},
        {"{+}", 3, 3, "A+B"},
        {"{ENTER}", 1, 59, "A+B+D+E+F"},
        {" ", 1, 56, "D+E+F"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChordTyping(c.keyString, c.column), c.chord) << c.keyString;
        EXPECT_EQ(ChordName(c.chord), c.keys);
    }
    // A chart must not show a character the layout does not type.
    EXPECT_THROW(ChordTyping("\x80" /* euro */, 3), std::runtime_error);
}

// The colour at the centre of each key's cell tells whether it is drawn
// pressed.
TEST(KeyDiagram, MarksExactlyThePressedKeysOfEveryChord) {
    DiagramStyle style;
    style.cell = 10;
    style.pressed = QColor(200, 0, 0);
    style.released = Qt::white;
    for (int code = 0; code < 64; ++code) {
        QImage canvas(40, 40, QImage::Format_RGB32);
        canvas.fill(Qt::gray);
        QPainter painter(&canvas);
        DrawKeyDiagram(painter, QPointF(5, 5), code, style);
        painter.end();
        for (int key = 1; key <= 6; ++key) {
            const QPoint centre = KeyCellRect(QPointF(5, 5), style.cell, key).center().toPoint();
            const bool pressed = code & (1 << (key - 1));
            EXPECT_EQ(canvas.pixelColor(centre), pressed ? style.pressed : style.released)
                << "chord " << code << ", key " << char('A' + key - 1);
        }
    }
}

TEST(KeyDiagram, PutsABCDownTheLeftColumnAndDEFDownTheRight) {
    const QPointF origin(0, 0);
    EXPECT_EQ(KeyCellRect(origin, 10, 1), QRectF(0, 0, 10, 10));    // A
    EXPECT_EQ(KeyCellRect(origin, 10, 3), QRectF(0, 20, 10, 10));   // C
    EXPECT_EQ(KeyCellRect(origin, 10, 4), QRectF(10, 0, 10, 10));   // D
    EXPECT_EQ(KeyCellRect(origin, 10, 6), QRectF(10, 20, 10, 10));  // F
}

// A group asks for the text of the base chord plus each key of the other
// hand, or of each single key when it has no base.
TEST(ChordGroup, AsksForTheChordsOfTheOtherHandsKeys) {
    struct Case {
        int base;
        std::set<int> asked;
    };
    const Case cases[] = {
        {0, {1, 2, 4, 8, 16, 32}},
        {24, {25, 26, 28}},  // D+E: h i j
        {40, {41, 42, 44}},  // D+F, keys apart: x y z
        {3, {11, 19, 35}},   // A+B: p q r
        {7, {15, 23, 39}},   // A+B+C with D, E, F
    };
    for (const Case& c : cases) {
        std::set<int> asked;
        QImage canvas(80, 120, QImage::Format_RGB32);
        QPainter painter(&canvas);
        DrawChordGroup(painter, QPointF(0, 0), c.base, "X", [&](int code) {
            asked.insert(code);
            return QString("?");
        }, GroupStyle{});
        painter.end();
        EXPECT_EQ(asked, c.asked) << "base " << c.base;
    }
}

}  // namespace
}  // namespace drev::assets

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Fonts without a display, and Qt's runtime folder private to this run.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
