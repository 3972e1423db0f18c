/*
 * Finds a named keyboard device through the X input extension and sends key events from it with
 * XTest. The presses, releases and taps go through Send, which waits for the server, so they take
 * effect in call order. The object owns the display connection and the opened device.
 */
#include "tests/typer/xsupport/physical_keyboard.h"

#include <X11/extensions/XTest.h>

namespace drev::test {

std::unique_ptr<PhysicalKeyboard> PhysicalKeyboard::Open(const std::string& displayName, std::string& error,
                                                         const std::string& deviceName) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) {
        error = "cannot open display " + displayName;
        return nullptr;
    }
    XID id = 0;
    bool found = false;
    int count = 0;
    if (XDeviceInfo* devices = XListInputDevices(display, &count)) {
        for (int i = 0; i < count && !found; ++i) {
            if (devices[i].use == IsXExtensionKeyboard && deviceName == devices[i].name) {
                id = devices[i].id;
                found = true;
            }
        }
        // The id was copied out, since the names and entries go with the list.
        XFreeDeviceList(devices);
    }
    XDevice* device = found ? XOpenDevice(display, id) : nullptr;
    if (!device) {
        error = "display " + displayName + " has no keyboard device \"" + deviceName + "\"";
        XCloseDisplay(display);
        return nullptr;
    }
    return std::unique_ptr<PhysicalKeyboard>(new PhysicalKeyboard(display, device));
}

PhysicalKeyboard::~PhysicalKeyboard() {
    XCloseDevice(display_, device_);
    XCloseDisplay(display_);
}

void PhysicalKeyboard::Send(KeyCode keycode, bool press) {
    XTestFakeDeviceKeyEvent(display_, device_, keycode, press ? True : False, nullptr, 0, CurrentTime);
    XSync(display_, False);
}

void PhysicalKeyboard::Press(KeyCode keycode) { Send(keycode, true); }
void PhysicalKeyboard::Release(KeyCode keycode) { Send(keycode, false); }

void PhysicalKeyboard::Tap(KeyCode keycode) {
    Press(keycode);
    Release(keycode);
}

void PhysicalKeyboard::TapKeysym(KeySym keysym) {
    // A keysym on no key gives keycode 0, and nothing is sent. No modifier is pressed: XK_A taps
    // the same key as XK_a.
    if (KeyCode keycode = XKeysymToKeycode(display_, keysym)) Tap(keycode);
}

}  // namespace drev::test
