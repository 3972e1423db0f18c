/*
 * Prints status lines on two strips and gives each strip the same line in words as its accessible
 * name. PrintLine converts the line twice, to Unicode for drawing and to words for the screen
 * reader, and announces the words when they differ from the last ones. That comparison is shared
 * by both strips, so the same line on the second strip stays silent.
 */
#include "window_status_strips.h"

#include "announcer.h"
#include "cp1252.h"
#include "status_words.h"

namespace drev {

namespace {

// A strip without a line.
const QString EmptyStripName = QStringLiteral("Status line");

void SetWords(PictureArea* area, const QString& words)
{
    area->SetSpokenText(words);
    area->setAccessibleName(words.isEmpty() ? EmptyStripName : words);
}

}  // namespace

void WindowStatusStrips::Attach(Strip strip, PictureArea* area)
{
    (strip == Strip::Indicator ? indicator_ : main_) = area;
    area->SetAccessibleRole(QAccessible::StatusBar);
    area->setAccessibleDescription(strip == Strip::Indicator
                                       ? QStringLiteral("The current mode")
                                       : QStringLiteral("The current mode while the mode indicator is closed"));
    SetWords(area, {});
}

PictureArea* WindowStatusStrips::Area(Strip strip) const
{
    // A QPointer turns null when its widget is destroyed, which is why callers test the result.
    return strip == Strip::Indicator ? indicator_.data() : main_.data();
}

void WindowStatusStrips::Clear(Strip strip)
{
    if (PictureArea* area = Area(strip)) {
        area->Clear();
        SetWords(area, {});
    }
}

void WindowStatusStrips::PrintLine(Strip strip, const Cp1252String& line)
{
    PictureArea* area = Area(strip);
    if (area == nullptr)
        return;
    area->PrintLine(QString::fromUtf8(Cp1252ToUtf8(line)));
    const QString words = QString::fromStdString(StatusLineInWords(line));
    // Set even when the words are unchanged, since this strip may have been cleared or may have
    // shown another line.
    SetWords(area, words);
    // The first line is the start-up status; after it, every change is said.
    if (words != spokenWords_ && !spokenWords_.isEmpty())
        Announce(words);
    spokenWords_ = words;
}

}  // namespace drev
