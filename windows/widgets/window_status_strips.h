// The engine's two status strips on screen: the indicator window's strip and
// the main window's Picture2. The engine's Windows-1252 text becomes Unicode
// here. A strip whose window has been closed ignores the calls.
//
// To a screen reader each strip is a status bar named by its line in words
// (status_words.h), and each change of those words is announced, wherever
// the focus is.
#pragma once

#include "engine/interfaces.h"
#include "windows/widgets/picture_area.h"

#include <QPointer>
#include <QString>

#include <functional>

namespace drev {

class WindowStatusStrips : public StatusStrips {
public:
    void Attach(Strip strip, PictureArea* area);

    void Clear(Strip strip) override;
    void PrintLine(Strip strip, const Cp1252String& line) override;
    // The text (a pending Braille word) in its own script, on the strip and
    // in the words a screen reader hears.
    void PrintLineWithText(Strip strip, const Cp1252String& line, const std::u32string& text) override;

    PictureArea* Area(Strip strip) const;

    // While the toggle key has suspended the chord keys, both strips are
    // marked (PictureArea::SetMarked), also one attached later, and carry
    // the state in words in their accessible description. Each change is
    // announced in those words.
    void SetChordKeysSuspended(bool suspended, const QString& words);

    // Says the current mode again, in the words of the last status line.
    void SayMode() const;

    // For the tray's tooltip: the current line in words, whether the chord
    // keys are suspended, and a call after each change of either.
    QString ModeWords() const { return spokenWords_; }
    bool ChordKeysSuspended() const { return suspended_; }
    std::function<void()> changed;

private:
    void ShowChordKeysState(Strip strip) const;
    void Show(Strip strip, const QString& shown, const QString& words);

    QPointer<PictureArea> indicator_;
    QPointer<PictureArea> main_;
    QString spokenWords_;  // the words last announced
    bool suspended_ = false;
    QString words_;
};

}  // namespace drev
