// The program's ten pictures: file name, size, and the function that draws
// each one.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <span>

namespace drev::assets {

QImage DrawDeviceFront();     // the main window's device picture
QImage DrawMainCharacters();  // the help hub's chart
QImage DrawSchematic();       // the wiring schematic
QImage DrawSymbols123();      // the Symbols and 123 chart
QImage DrawPunctuation();     // the punctuation chart
QImage DrawControls();        // the control-chord chart
QImage DrawNavigation();      // the navigation chart
QImage DrawAccents();         // the accent-mark chart
QImage DrawBackPanel();       // the keyboard on the device's back
QImage DrawIcon();            // the program icon, 16 colours

struct Picture {
    const char* fileName;
    QSize size;
    QImage (*draw)();
};

std::span<const Picture> AllPictures();

// Draws every picture into the folder (which must exist). Throws
// std::runtime_error naming the file that could not be written.
void WriteAllPictures(const QString& folder);

}  // namespace drev::assets
