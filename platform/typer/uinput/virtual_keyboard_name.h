// The name every virtual keyboard of this program has, so that no copy of
// the program ever reads one back as an input device. The input-device
// sources need only this of the uinput typer.
#pragma once

namespace drev {

inline constexpr const char* VirtualKeyboardName = "DREV Keyboard";

}  // namespace drev
