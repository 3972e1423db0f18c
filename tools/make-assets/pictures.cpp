/*
 * Keeps one table pairing each output name with its expected size and draw function, then walks it
 * to draw, check and save the images in order. The first failure throws and ends the run, so
 * pictures saved before it stay in the folder and later ones are not drawn.
 */
#include "tools/make-assets/pictures.h"

#include <QDir>

#include <array>
#include <stdexcept>

namespace drev::assets {

std::span<const Picture> AllPictures() {
    // Static storage keeps the array alive after the return, so the span stays valid for callers.
    static constexpr std::array<Picture, 10> pictures{{
        {"device_front.png", {694, 269}, DrawDeviceFront},
        {"main_characters.png", {565, 187}, DrawMainCharacters},
        {"schematic.png", {497, 142}, DrawSchematic},
        {"symbols_123.png", {516, 176}, DrawSymbols123},
        {"punctuation.png", {436, 160}, DrawPunctuation},
        {"controls.png", {402, 245}, DrawControls},
        {"navigation.png", {396, 228}, DrawNavigation},
        {"accents.png", {384, 141}, DrawAccents},
        {"back_panel.png", {686, 265}, DrawBackPanel},
        {"icon.png", {32, 32}, DrawIcon},
    }};
    return pictures;
}

void WriteAllPictures(const QString& folder) {
    const QDir dir(folder);
    for (const Picture& picture : AllPictures()) {
        const QImage image = picture.draw();
        const QString path = dir.filePath(picture.fileName);
        // Checked before saving, so a wrongly sized drawing leaves the file untouched.
        if (image.size() != picture.size)
            throw std::runtime_error("drew " + std::string(picture.fileName) + " at the wrong size");
        // Compression level 9 without a time stamp: the same bytes every run.
        if (!image.save(path, "PNG", 0))
            throw std::runtime_error("cannot write " + path.toStdString() +
                                     ": check that the folder exists and is writable");
    }
}

}  // namespace drev::assets
