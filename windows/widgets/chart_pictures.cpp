#include "windows/widgets/chart_pictures.h"

#include "engine/layout/chord_layout.h"
#include "tools/make-assets/pictures.h"

#include <QHash>
#include <QImage>

#include <exception>

namespace drev {
namespace {

// The pictures that show what chords type, by file name.
bool FollowsTheLayout(const QString& fileName) {
    static const QStringList charts{
        QStringLiteral("main_characters.png"), QStringLiteral("symbols_123.png"), QStringLiteral("punctuation.png"),
        QStringLiteral("controls.png"),        QStringLiteral("navigation.png"),  QStringLiteral("accents.png"),
    };
    return charts.contains(fileName);
}

}  // namespace

QPixmap ProgramPicture(const QString& resource) {
    const QString fileName = resource.section(QLatin1Char('/'), -1);
    if (LayoutInUse() == nullptr || !FollowsTheLayout(fileName)) return QPixmap(resource);
    // Drawn once for each layout: the windows open and close often. Kept
    // as images, which may outlive the application.
    static QHash<QString, QImage> drawn;
    static unsigned drawnFor = 0;
    if (drawnFor != LayoutGeneration()) {
        drawn.clear();
        drawnFor = LayoutGeneration();
    }
    if (const auto found = drawn.constFind(fileName); found != drawn.constEnd()) return QPixmap::fromImage(*found);
    for (const assets::Picture& picture : assets::AllPictures())
        if (fileName == QLatin1String(picture.fileName)) {
            try {
                return QPixmap::fromImage(*drawn.insert(fileName, picture.draw()));
            } catch (const std::exception&) {
                break;  // a chart that cannot show this layout: the built-in one, as committed
            }
        }
    return QPixmap(resource);
}

}  // namespace drev
