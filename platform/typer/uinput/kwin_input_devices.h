// Whether KWin has taken an input device, for the uinput typer's start.
//
// A new virtual keyboard is read only once the compositor has opened it;
// keys written before that are never seen. KWin lists the devices its
// input library has opened on the session bus (org.kde.KWin's
// /org/kde/KWin/InputDevice, property devicesSysNames, by event node:
// "event7"). Under load it took a new keyboard more than a second after
// the device appeared, so the typer waits for that list where KWin runs.
#pragma once

#include <functional>
#include <string>

namespace drev {

// Asks KWin (a call of its own, at most a second) whether the device with
// that event node is among those it has taken; an empty function where
// KWin does not answer on the session bus.
std::function<bool(const std::string& eventNode)> KwinInputDevices();

}  // namespace drev
