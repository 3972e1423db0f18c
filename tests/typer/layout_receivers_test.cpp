// The shipped layouts typed for real: chords pressed on the engine's
// simulated wiring, each layout's letters typed by the X11 typer into an
// xterm and a GTK 4 entry on a private Xvfb, Enter (a chord too) ending the
// line.
// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include "engine/chord_engine.h"
#include "engine/text/keystring.h"
#include "platform/layouts/layout_files.h"
#include "tools/drev-replay/replay.h"
#include "platform/port/simulated/simulated_port.h"
#include "tools/drev-replay/trace.h"
#include "tests/typer/xsupport/line_receiver.h"
#include "tests/typer/xsupport/xvfb_server.h"
#include "platform/typer/x11/xtest_typer.h"

#include <memory>
#include <string>
#include <vector>

namespace drev {
namespace {

using test::LineReceiver;

struct NoStrips : StatusStrips, Beeper {
    void Clear(Strip) override {}
    void PrintLine(Strip, const Cp1252String&) override {}
    void Beep() override {}
};

// An engine started as the program starts it, over the layout in use,
// typing through the typer; chords pressed as trace lines ("AC -").
class ChordPresser {
public:
    explicit ChordPresser(KeyTyper& typer) : engine_({port_, typer, strips_, strips_}) {
        engine_.SetEngineStartState();
        engine_.IndicatorLoadSteps();
        engine_.BuildChordTables();
    }
    void Chords(const std::string& chords) {
        std::string lines;
        for (char c : chords) lines += c == ' ' ? std::string("\n-\n") : std::string(1, c);
        lines += "\n-\n";
        const auto parsed = replay::ParseTrace(lines);
        ASSERT_TRUE(parsed.ok()) << parsed.error->message;
        parsed.trace.ForEachRun([&](const replay::TraceRun& run) {
            for (std::uint64_t n = 0; n < run.ticks; ++n) {
                replay::SetContacts(port_, run.keys);
                engine_.PollTick();
            }
        });
    }

private:
    SimulatedKeyboardPort port_;
    NoStrips strips_;
    ChordEngine engine_;
};

struct LayoutLine {
    const char* file;
    const char* chords;  // the letters, then Enter (ABDEF)
    const char* line;    // what the application reads
};

constexpr LayoutLine Lines[] = {
    {"german.layout", "AC ACE ACF ACD BE ACD A ABDEF", "üäößẞa"},
    {"french.layout", "AC ACE ACD ACF ACDE ABEF BCDF BCDE ACEF BE AC ABDEF", "éàèçêùîôûÉ"},
    {"spanish.layout", "AC ACE ACD ACF BCDF ACDE ACEF BE BCDF ABDEF", "óíáéñúüÑ"},
    {"nordic.layout", "ACD ACE ACF AC ACEF BE AC BE ACEF ABDEF", "åäöæøÆØ"},
    {"polish.layout", "AC ACE ACD ACF ACEF BCDE ABEF BCDF ACDE BE AC ABDEF", "łęąóżśćńźŁ"},
};

TEST(LayoutReceivers, EachShippedLayoutTypesItsLettersIntoXtermAndGtk4) {
    std::string error;
    auto server = test::XvfbServer::Start(error);
    ASSERT_NE(server, nullptr) << error;
    ::Display* control = XOpenDisplay(server->DisplayName().c_str());
    ASSERT_NE(control, nullptr);
    for (LineReceiver::Kind kind : {LineReceiver::Kind::Xterm, LineReceiver::Kind::Gtk4}) {
        auto receiver = LineReceiver::Start(kind, server->DisplayName(), error);
        ASSERT_NE(receiver, nullptr) << error;
        auto xtest = XTestTyper::Open(server->DisplayName().c_str(), error);
        ASSERT_NE(xtest, nullptr) << error;
        KeyStringTyper typer(*xtest);
        for (const LayoutLine& line : Lines) {
            LoadedLayout loaded = LoadLayoutFile(std::string(DREV_SOURCE_DIR "/layouts/") + line.file);
            ASSERT_TRUE(loaded.error.empty()) << loaded.error;
            UseLayout(loaded.layout);
            ChordPresser presser(typer);
            ASSERT_TRUE(receiver->Focus(control)) << receiver->Name();
            presser.Chords(line.chords);
            UseLayout(nullptr);
            EXPECT_EQ(receiver->NextLine(), line.line) << receiver->Name() << ", " << line.file;
        }
    }
    XCloseDisplay(control);
}

}  // namespace
}  // namespace drev
