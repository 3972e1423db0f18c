// Keys pressed on the X server's own keyboard, as a person at the PC
// keyboard presses them: XTestFakeDeviceKeyEvent on a slave device (under
// Xvfb "Xvfb keyboard"). The server sees them come from that device, not
// from the XTEST device that typers use, and switches the core keyboard
// between the two devices as it does for a real keyboard.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>

#include <memory>
#include <string>

namespace drev::test {

class PhysicalKeyboard {
public:
    static constexpr const char* XvfbKeyboard = "Xvfb keyboard";

    // Its own connection to the display; nullptr and a message when the
    // display or the device is missing.
    static std::unique_ptr<PhysicalKeyboard> Open(const std::string& displayName, std::string& error,
                                                  const std::string& deviceName = XvfbKeyboard);
    ~PhysicalKeyboard();
    PhysicalKeyboard(const PhysicalKeyboard&) = delete;
    PhysicalKeyboard& operator=(const PhysicalKeyboard&) = delete;

    // Each returns once the server has handled the event.
    void Press(KeyCode keycode);
    void Release(KeyCode keycode);
    void Tap(KeyCode keycode);
    // The key that gives `keysym` in the core keymap, pressed and released.
    void TapKeysym(KeySym keysym);

private:
    PhysicalKeyboard(Display* display, XDevice* device) : display_(display), device_(device) {}
    void Send(KeyCode keycode, bool press);

    Display* display_;
    XDevice* device_;
};

}  // namespace drev::test
