// The engine's two status strips on screen: the indicator window's strip and
// the main window's Picture2. The engine's Windows-1252 text becomes Unicode
// here. A strip whose window has been closed ignores the calls.
#pragma once

#include "interfaces.h"
#include "picture_area.h"

#include <QPointer>

namespace drev {

class WindowStatusStrips : public StatusStrips {
public:
    void Attach(Strip strip, PictureArea* area);

    void Clear(Strip strip) override;
    void PrintLine(Strip strip, const Cp1252String& line) override;

    PictureArea* Area(Strip strip) const;

private:
    QPointer<PictureArea> indicator_;
    QPointer<PictureArea> main_;
};

}  // namespace drev
