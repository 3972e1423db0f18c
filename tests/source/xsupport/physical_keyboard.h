// Keys pressed as on a physical keyboard of a private X server: XTest's
// device events on the slave "Xvfb keyboard" come from that device, not
// from the XTEST device through which programs type.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>

#include <memory>
#include <string>

namespace drev::test {

class PhysicalKeyboard {
public:
    static std::unique_ptr<PhysicalKeyboard> Open(const std::string& displayName, std::string& error);
    ~PhysicalKeyboard();

    void Press(int keycode);
    void Release(int keycode);

    Display* display() const { return display_; }

private:
    PhysicalKeyboard(Display* display, XDevice* device) : display_(display), device_(device) {}
    void Send(int keycode, bool press);

    Display* display_;
    XDevice* device_;
};

}  // namespace drev::test
