// A fatal message from Qt while the toolkit starts (a platform that cannot
// open a window, such as linuxfb without a framebuffer) would abort the
// program with many lines. While a guard lives, Qt's messages are held
// back: a fatal one ends the program with one line and status 1; the others
// go out as usual when the guard ends, unless the program ends first with
// its own one line, which they would only bury.
#pragma once

#include <string>

namespace drev {

class ToolkitStartGuard {
public:
    explicit ToolkitStartGuard(std::string program);
    ~ToolkitStartGuard();
    ToolkitStartGuard(const ToolkitStartGuard&) = delete;
    ToolkitStartGuard& operator=(const ToolkitStartGuard&) = delete;

    // The program ends before its first window for a reason of its own.
    void DropHeldMessages();
};

}  // namespace drev
