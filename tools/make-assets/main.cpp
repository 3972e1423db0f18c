// drev-make-assets: draws the program's pictures and icon into a folder.
#include "platform/layouts/layout_files.h"
#include "tools/make-assets/pictures.h"

#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "tools/make-assets/drawing/canvas.h"

namespace {

constexpr const char* Program = "drev-make-assets";

void PrintUsage() {
    std::printf(
        "Usage: %s [--layout LAYOUT] OUTDIR\n"
        "Draws the pictures and the icon of DREV Keyboard as PNG files into OUTDIR,\n"
        "which must exist. The charts are drawn from the chord engine's tables.\n"
        "\n"
        "Options:\n"
        "  --layout LAYOUT  draw the charts of this layout (a layout's name or file)\n"
        "  --help     show this help and exit\n"
        "  --version  show the version and exit\n"
        "\n"
        "Example:\n"
        "  %s assets\n",
        Program, Program);
}

// Returns the exit status, so that main can report and leave in one statement.
int Refuse(const char* message) {
    std::fprintf(stderr, "%s: %s (try '%s --help')\n", Program, message, Program);
    return 2;
}

}  // namespace

// Reads the arguments, then checks the folder and the font before drawing starts. The exit status
// is 2 for a bad command line or a layout that does not load, and 1 for a missing folder, a
// missing font or an exception while drawing.
int main(int argc, char** argv) {
    const char* outDir = nullptr;
    for (int i = 1; i < argc; ++i) {
        // As a string_view, == compares the text and not the pointers.
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            PrintUsage();
            return 0;
        }
        if (arg == "--version") {
            std::printf("%s %s\n", Program, DREV_VERSION);
            return 0;
        }
        // Needs a following argument, which ++i consumes. A trailing --layout falls through to the
        // option check below and is refused there.
        if (arg == "--layout" && i + 1 < argc) {
            drev::LoadedLayout loaded = drev::LoadNamedLayout(argv[++i]);
            if (!loaded.error.empty()) {
                std::fprintf(stderr, "%s\n", loaded.error.c_str());
                return 2;
            }
            // Takes effect while the arguments are read, so it is in place before the charts are
            // drawn. If the option is repeated, the last one is applied last.
            drev::UseLayout(std::move(loaded.layout));
            continue;
        }
        // A lone "-" is not an option here and counts as the output folder.
        if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "%s: unknown option '%s' (try '%s --help')\n", Program, argv[i], Program);
            return 2;
        }
        if (outDir) return Refuse("more than one output folder given");
        outDir = argv[i];
    }
    if (!outDir) return Refuse("missing the output folder");
    if (!QFileInfo(QString::fromLocal8Bit(outDir)).isDir()) {
        std::fprintf(stderr, "%s: '%s' is not a folder; create it first\n", Program, outDir);
        return 1;
    }

    // The generator never shows a window: the offscreen platform gives it
    // fonts without a display, whatever QT_QPA_PLATFORM says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must come after qputenv, because the constructor picks the platform plugin, and before the
    // font check, which needs the application's font database.
    QGuiApplication app(argc, argv);

    const QFont labels(drev::assets::LabelFamily);
    // QFont accepts a missing family and silently substitutes another. QFontInfo tells which one
    // is really used, so the charts are not drawn in a different font.
    if (QFontInfo(labels).family() != drev::assets::LabelFamily) {
        std::fprintf(stderr, "%s: the font %s is missing; install the package fonts-dejavu-core\n", Program,
                     drev::assets::LabelFamily);
        return 1;
    }
    try {
        drev::assets::WriteAllPictures(QString::fromLocal8Bit(outDir));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", Program, error.what());
        return 1;
    }
    return 0;
}
