/*
 * Sends key events to an X server in the name of its "Xvfb keyboard" device. Open finds the device
 * by name on a connection of its own, and the object keeps both until it is destroyed. Press and
 * Release go through Send, which returns only after the server has handled the event, so keys
 * arrive in the order of the calls.
 */
#include "physical_keyboard.h"

#include <X11/extensions/XTest.h>

#include <cstring>

namespace drev::test {

std::unique_ptr<PhysicalKeyboard> PhysicalKeyboard::Open(const std::string& displayName, std::string& error) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (display == nullptr) {
        error = "cannot open " + displayName;
        return nullptr;
    }
    int count = 0;
    XDeviceInfo* devices = XListInputDevices(display, &count);
    // 0 stands for "not found", which also covers an empty device list.
    XID id = 0;
    for (int i = 0; i < count; ++i)
        if (std::strcmp(devices[i].name, "Xvfb keyboard") == 0) id = devices[i].id;
    if (devices != nullptr) XFreeDeviceList(devices);
    XDevice* device = id != 0 ? XOpenDevice(display, id) : nullptr;
    if (device == nullptr) {
        error = "the X server has no device \"Xvfb keyboard\"";
        XCloseDisplay(display);
        return nullptr;
    }
    return std::unique_ptr<PhysicalKeyboard>(new PhysicalKeyboard(display, device));
}

PhysicalKeyboard::~PhysicalKeyboard() {
    // The device is closed first because closing it needs the connection.
    XCloseDevice(display_, device_);
    XCloseDisplay(display_);
}

void PhysicalKeyboard::Press(int keycode) { Send(keycode, true); }
void PhysicalKeyboard::Release(int keycode) { Send(keycode, false); }

void PhysicalKeyboard::Send(int keycode, bool press) {
    XTestFakeDeviceKeyEvent(display_, device_, static_cast<unsigned>(keycode), press ? True : False, nullptr, 0,
                            CurrentTime);
    // Xlib buffers requests; without this the event could stay in the client while the test
    // already waits for its effect.
    XSync(display_, False);
}

}  // namespace drev::test
