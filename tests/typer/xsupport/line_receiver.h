// Real applications that receive typed lines, so that a test sees what a
// user sees: xterm, whose shell reads the lines, a Qt line edit
// (qt_line_receiver) and GTK 3 and GTK 4 entries
// (tests/support/receivers/gtk_entry_receiver.py). Toolkits read keymap changes in their own way and
// time, and lose characters where a raw Xlib client does not.
#pragma once

#include "tests/typer/xsupport/test_programs.h"

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace drev::test {

class LineReceiver {
public:
    enum class Kind { Xterm, Qt, Gtk3, Gtk4 };

    // Starts the application on the display and waits until its window is
    // up; nullptr and a message when it cannot.
    static std::unique_ptr<LineReceiver> Start(Kind kind, const std::string& displayName, std::string& error);
    ~LineReceiver();
    LineReceiver(const LineReceiver&) = delete;
    LineReceiver& operator=(const LineReceiver&) = delete;

    const char* Name() const;

    // Gives the application the keyboard focus and waits until it has it.
    bool Focus(Display* control);

    // The next line that arrived (without its line end), nullopt when none
    // arrives in time.
    std::optional<std::string> NextLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    LineReceiver(Kind kind) : kind_(kind) {}
    std::size_t FocusCount() const;

    Kind kind_;
    TemporaryFolder folder_;
    pid_t pid_ = -1;
    Window window_ = 0;
    std::size_t linesTaken_ = 0;  // of the lines in the file, not counting focus marks
};

}  // namespace drev::test
