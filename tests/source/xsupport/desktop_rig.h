// A private X11 desktop for the keyboard source's tests: Xvfb with
// openbox, drev-keyboard --port keyboard:x11, and a receiving application
// with the focus (xterm or a Qt line edit, which keep the lines ended with
// Enter). Keys are pressed on the server's own keyboard device, as a user
// would press them.
#pragma once

#include "tests/typer/xsupport/line_receiver.h"
#include "tests/typer/xsupport/physical_keyboard.h"
#include "tests/typer/xsupport/test_programs.h"
#include "tests/typer/xsupport/xvfb_server.h"

#include <X11/Xlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace drev::test {

class DesktopRig {
public:
    // Everything started and the receiver active; nullptr and why not.
    static std::unique_ptr<DesktopRig> Start(LineReceiver::Kind receiver, const std::vector<std::string>& options,
                                             std::string& error);
    ~DesktopRig();

    // Plays a script of keys on the physical keyboard, tokens between
    // blanks: "+F" presses, "-F" releases, "g" taps a key; "[JK]" is a
    // chord: J and K pressed, held for two poll ticks, let go, and typed
    // (the program ticks no more); "(space)" taps a key that the program
    // acts on with a tick of its own (in Braille mode) and waits likewise;
    // "~" waits for two poll ticks; "w500"
    // waits 500 ms. Names: the chord keys F D S J K L, the letters a and g,
    // space, enter, ctrl, caps, scroll, numlock, lsgt (the < > key), ralt,
    // backspace.
    void Play(std::string_view script);

    LineReceiver& Receiver() { return *receiver_; }
    // The poll ticks the program has reported so far.
    int Ticks() const;
    // The program's lines on standard error that are not tick reports.
    std::vector<std::string> Messages() const;
    // Ends the program with SIGTERM; its wait status.
    int EndProgram(int signal);
    pid_t ProgramPid() const { return program_->Pid(); }

    // Windows of the private desktop by the start of their title, 0 if
    // there is none.
    Window FindWindow(const std::string& titleStart) const;
    Window ReceiverWindow() const { return receiverWindow_; }
    Window ActiveWindow() const;
    // The colour 0xRRGGBB of one pixel of a window's client area.
    unsigned long Pixel(Window window, int x, int y) const;
    // Top-level windows from bottom to top, as the window manager stacks them.
    std::vector<Window> Stacking() const;
    // xdotool with these arguments, on the private display; its status.
    int Xdotool(const std::vector<std::string>& arguments) const;

    Display* display() const { return control_; }

private:
    DesktopRig() = default;
    std::vector<std::string> Environment() const;
    void WaitForTicks(int count);
    void WaitForRest();

    std::unique_ptr<XvfbServer> server_;
    Display* control_ = nullptr;
    TemporaryFolder folder_;
    std::unique_ptr<ChildProcess> windowManager_;
    std::unique_ptr<ChildProcess> program_;
    std::unique_ptr<LineReceiver> receiver_;
    std::unique_ptr<PhysicalKeyboard> keyboard_;
    Window receiverWindow_ = 0;
};

}  // namespace drev::test
