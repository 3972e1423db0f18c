/*
 * Turns each status line into two texts, one to draw on a strip and one in words for a screen
 * reader. Both print methods build that pair and hand it to Show, which draws, renames the strip
 * and decides whether to announce. The strips share spokenWords_, so a line printed on one and
 * then on the other is announced at most once. The suspended state takes its own path through
 * ShowChordKeysState and leaves the line and its words alone.
 */
#include "windows/widgets/window_status_strips.h"

#include "windows/accessibility/announcer.h"
#include "engine/text/cp1252.h"
#include "windows/accessibility/status_words.h"

namespace drev {

namespace {

// A strip without a line.
const QString EmptyStripName = QStringLiteral("Status line");

void SetWords(PictureArea* area, const QString& words)
{
    area->SetSpokenText(words);
    area->setAccessibleName(words.isEmpty() ? EmptyStripName : words);
}

QString Description(Strip strip)
{
    return strip == Strip::Indicator ? QStringLiteral("The current mode")
                                     : QStringLiteral("The current mode while the mode indicator is closed");
}

}  // namespace

void WindowStatusStrips::Attach(Strip strip, PictureArea* area)
{
    (strip == Strip::Indicator ? indicator_ : main_) = area;
    // A null area detaches the strip; later calls for it find no area and do nothing.
    if (area == nullptr)
        return;
    area->SetAccessibleRole(QAccessible::StatusBar);
    SetWords(area, {});
    ShowChordKeysState(strip);
}

void WindowStatusStrips::SetChordKeysSuspended(bool suspended, const QString& words)
{
    suspended_ = suspended;
    words_ = words;
    // ShowChordKeysState reads the two members, so they have to be stored before this loop.
    for (Strip strip : {Strip::Indicator, Strip::Main})
        ShowChordKeysState(strip);
    Announce(words);
    if (changed)
        changed();
}

void WindowStatusStrips::ShowChordKeysState(Strip strip) const
{
    PictureArea* area = Area(strip);
    if (area == nullptr)
        return;
    area->SetMarked(suspended_);
    // Built from the fixed description each time, so repeated calls don't pile up: words "paused"
    // give "The current mode; paused", and empty words give "The current mode" again.
    area->setAccessibleDescription(words_.isEmpty() ? Description(strip) : Description(strip) + QStringLiteral("; ") + words_);
}

void WindowStatusStrips::SayMode() const
{
    if (!spokenWords_.isEmpty())
        Announce(spokenWords_);
}

PictureArea* WindowStatusStrips::Area(Strip strip) const
{
    return strip == Strip::Indicator ? indicator_.data() : main_.data();
}

void WindowStatusStrips::Clear(Strip strip)
{
    if (PictureArea* area = Area(strip)) {
        // spokenWords_ keeps its value, so printing the same line again after a clear is not
        // announced.
        area->Clear();
        SetWords(area, {});
    }
}

void WindowStatusStrips::PrintLine(Strip strip, const Cp1252String& line)
{
    Show(strip, QString::fromUtf8(Cp1252ToUtf8(line)), QString::fromStdString(StatusLineInWords(line)));
}

void WindowStatusStrips::PrintLineWithText(Strip strip, const Cp1252String& line, const std::u32string& text)
{
    const QString unicode = QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
    Show(strip, QString::fromUtf8(Cp1252ToUtf8(line)) + unicode,
         QString::fromStdString(StatusLineInWords(line)) + QStringLiteral(", ") + unicode);
}

void WindowStatusStrips::Show(Strip strip, const QString& shown, const QString& words)
{
    PictureArea* area = Area(strip);
    if (area == nullptr)
        return;
    area->PrintLine(shown);
    SetWords(area, words);
    // The main window's strip stays empty while the indicator shows the
    // line; to a screen reader it still tells the mode.
    if (strip == Strip::Indicator && main_ != nullptr && main_->PrintedLines().isEmpty())
        SetWords(main_, words);
    // The first line is the start-up status; after it, every change is said.
    if (words != spokenWords_ && !spokenWords_.isEmpty())
        Announce(words);
    // Compared before the assignment, which in turn comes before changed(), so a callback that
    // reads ModeWords() gets the new words.
    const bool wordsChanged = words != spokenWords_;
    spokenWords_ = words;
    if (wordsChanged && changed)
        changed();
}

}  // namespace drev
