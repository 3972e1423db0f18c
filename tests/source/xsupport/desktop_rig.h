// A private X11 desktop for the keyboard source's tests: Xvfb with
// openbox, drev-keyboard --port keyboard:x11, and a receiving application
// with the focus (a Qt line edit or xterm) that writes what it was typed
// into a file. Keys are pressed on the server's own keyboard device, as a
// user would press them.
#pragma once

#include "child_process.h"
#include "physical_keyboard.h"
#include "xsupport/xvfb_server.h"

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace drev::test {

enum class Receiver { LineEdit, Xterm };

class DesktopRig {
public:
    struct Programs {
        std::string drevKeyboard;
        std::string lineEditReceiver;
    };

    // Everything started and the receiver active; nullptr and why not.
    static std::unique_ptr<DesktopRig> Start(const Programs& programs, Receiver receiver,
                                             const std::vector<std::string>& options, std::string& error);
    ~DesktopRig();

    // Plays a script of keys on the physical keyboard, tokens between
    // blanks: "+F" presses, "-F" releases, "g" taps a key; "[JK]" is a
    // chord: J and K pressed, held for two poll ticks, let go, and typed
    // (the program ticks no more); "~" waits for two poll ticks; "w500"
    // waits 500 ms. Names: the chord keys
    // F D S J K L, the letters a and g, space, ctrl, caps, scroll.
    void Play(std::string_view script);

    // What the receiver has been typed so far.
    std::string Text() const;
    // The poll ticks the program has reported so far.
    int Ticks() const;
    // The program's lines on standard error that are not tick reports.
    std::vector<std::string> Messages() const;

    // Waits until done() holds or the timeout passed; returns done().
    static bool WaitUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Windows of the private desktop by their title, 0 if there is none.
    Window FindWindow(const std::string& title) const;
    Window ActiveWindow() const;
    Window ReceiverWindow() const { return receiverWindow_; }
    // The colour 0xRRGGBB of one pixel of a window's client area.
    unsigned long Pixel(Window window, int x, int y) const;
    // Top-level windows from bottom to top, as the window manager stacks them.
    std::vector<Window> Stacking() const;

    // xdotool with these arguments, on the private display; its status.
    int Xdotool(const std::vector<std::string>& arguments) const;

    ChildProcess& Program() { return *program_; }
    Display* display() const { return keyboard_->display(); }
    const std::string& DisplayName() const { return server_->DisplayName(); }

private:
    DesktopRig() = default;
    std::vector<std::string> Environment() const;
    void WaitForTicks(int count);
    void WaitForRest();

    std::unique_ptr<XvfbServer> server_;
    std::filesystem::path folder_;
    std::unique_ptr<ChildProcess> windowManager_;
    std::unique_ptr<ChildProcess> program_;
    std::unique_ptr<ChildProcess> receiver_;
    std::unique_ptr<PhysicalKeyboard> keyboard_;
    Window receiverWindow_ = 0;
};

}  // namespace drev::test
