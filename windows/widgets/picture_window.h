// A window that shows one fixed picture and nothing else: the schematic,
// the layout charts and the back-panel picture. Each of those windows is one
// row of PictureWindowLayout in its own unit.
//
// A chart also offers its content as text (ChartTextView), the window's one
// stop for the Tab key; Escape closes the window.
#pragma once

#include "charts/chart_text.h"
#include "windows/widgets/picture_area.h"
#include "windows/widgets/twips.h"

#include <QWidget>

#include <optional>

namespace drev {

struct PictureWindowLayout {
    const char* formName;
    const char* caption;
    TwipsRect clientArea;  // on the screen
    const char* picture;   // resource path
    // The picture area Picture1 at the top-left corner that holds the
    // picture; an empty size means the picture is the window's own
    // background.
    TwipsSize holder;
    // What a screen reader says of the picture.
    const char* pictureName;
    const char* pictureDescription;
    std::optional<charts::Chart> chart;  // the chart the picture shows, if it is one
};

class PictureWindow : public QWidget {
    Q_OBJECT
public:
    explicit PictureWindow(const PictureWindowLayout& layout);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap background_;  // null when Picture1 holds the picture
};

}  // namespace drev
