// Window and control geometry is laid out in twips (1/1440 inch), the unit
// the layout was designed in; 15 twips make one pixel on the usual screen.
#pragma once

#include <QRect>
#include <QSize>

namespace drev {

constexpr int TwipsPerPixel = 15;

// Rounded to the nearest pixel: 2710 twips are 181 pixels, 5120 are 341.
constexpr int TwipsToPixels(int twips) { return (twips + TwipsPerPixel / 2) / TwipsPerPixel; }

struct TwipsRect {
    int left, top, width, height;
    QRect pixels() const {
        return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
    }
};

struct TwipsSize {
    int width, height;
    QSize pixels() const { return {TwipsToPixels(width), TwipsToPixels(height)}; }
};

}  // namespace drev
