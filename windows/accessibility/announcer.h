// Says a short text through the screen reader, without moving the focus
// and also while another application has the focus: a mode change, a
// message of the typing test, a reading of the port monitor.
//
//     drev::Announce(QStringLiteral("Chord keys system-wide: off"));
//
// Call it on the window thread whenever something the user should hear
// changes; say what the state is now, in plain words, not what was done.
// It needs no setup and does nothing harmful without a screen reader.
//
// How it works: Qt 6.4 has no announcement event, and Orca speaks neither a
// changed accessible name nor a status bar's new text. It does speak a node
// with the role "notification" each time that node is shown again with a
// new name. So the announcer keeps one invisible, unfocusable child widget
// with that role in a visible window of the program, and for each text
// hides it, names it with the text and shows it again. Texts announced in
// one turn of the event loop are joined into one ("H, Letters").
#pragma once

#include <QString>

namespace drev {

void Announce(const QString& text);
// The same, said before the other texts of its turn: the trainer's verdict
// before the mode its chord led to ("Right: H. Next: ..., Letters").
void AnnounceFirst(const QString& text);

// The text last announced (empty before the first), for tests.
QString LastAnnouncement();

}  // namespace drev
