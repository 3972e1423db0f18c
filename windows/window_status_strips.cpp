#include "window_status_strips.h"

#include "cp1252.h"

namespace drev {

void WindowStatusStrips::Attach(Strip strip, PictureArea* area)
{
    (strip == Strip::Indicator ? indicator_ : main_) = area;
    if (area != nullptr && !words_.isEmpty())
        ShowChordKeysState(area);
}

void WindowStatusStrips::SetChordKeysSuspended(bool suspended, const QString& words)
{
    suspended_ = suspended;
    words_ = words;
    for (PictureArea* area : {indicator_.data(), main_.data()})
        if (area != nullptr)
            ShowChordKeysState(area);
}

void WindowStatusStrips::ShowChordKeysState(PictureArea* area) const
{
    area->SetMarked(suspended_);
    area->setAccessibleDescription(words_);
}

PictureArea* WindowStatusStrips::Area(Strip strip) const
{
    return strip == Strip::Indicator ? indicator_.data() : main_.data();
}

void WindowStatusStrips::Clear(Strip strip)
{
    if (PictureArea* area = Area(strip))
        area->Clear();
}

void WindowStatusStrips::PrintLine(Strip strip, const Cp1252String& line)
{
    if (PictureArea* area = Area(strip))
        area->PrintLine(QString::fromUtf8(Cp1252ToUtf8(line)));
}

}  // namespace drev
