// --port keyboard:evdev: every PC keyboard in /dev/input taken, and the one
// virtual keyboard that their other keys go through and the chords are
// typed on, so that both reach the desktop in the order they happened.
#pragma once

#include "platform/source/evdev/evdev_chord_source.h"
#include "platform/typer/uinput/uinput_keyboard.h"
#include "platform/typer/uinput/uinput_typer.h"

#include <memory>
#include <string>
#include <vector>

namespace drev {

struct TakenKeyboards {
    std::unique_ptr<EvdevChordSource> source;
    std::unique_ptr<UinputTyper> typer;  // on the source's virtual keyboard
};

// `uinput` is opened by the caller first, so that no keyboard is taken when
// the virtual keyboard cannot be had. The keyboards are taken next, then
// the virtual keyboard is made with their keys and the layout's. Both
// parts null and one line when a step fails; nothing is left taken then.
TakenKeyboards TakeKeyboards(SimulatedKeyboardPort& wiring, ToggleKey toggle, EvdevSyscalls& syscalls,
                             std::unique_ptr<UinputDevice> uinput, const UinputTyper::Options& options,
                             std::string& error);

// What the virtual keyboard announces: a full PC keyboard, the keys the
// layout types with, every key of the keyboards taken and their scan
// codes, and the usual lights, so that the desktop sets them there. No repeat of its own: the keyboards' repeats go through as they
// come (with the kernel repeating too, every held key would repeat twice).
UinputKeyboardSetup PassThroughSetup(const std::vector<int>& keysTaken, const UinputLayout& layout);

}  // namespace drev
