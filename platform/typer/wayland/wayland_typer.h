// The "wayland" backend: a virtual keyboard of the Wayland compositor's
// virtual-keyboard protocol, which wlroots compositors (sway, Hyprland,
// river, labwc, Wayfire) offer with no device and no permission.
//
// The keyboard has a keymap of its own (wayland_keymap.h), so every
// character arrives as given, whatever layout the user's keyboard has and
// whether its Caps Lock is on: each keyboard has its own state, and while
// this one types, applications read its keymap and its modifiers. Shift,
// Ctrl and Alt go down as keys and as the protocol's modifier state, the
// way a keyboard's modifier keys do.
#pragma once

#include "platform/typer/event_pacer.h"
#include "platform/process/key_release_guard.h"
#include "engine/text/keystring.h"
#include "platform/typer/wayland/wayland_keymap.h"
#include "platform/typer/wayland/wayland_virtual_keyboard.h"

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace drev {

class WaylandTyper final : public KeyActionSink, public KeyHolder {
public:
    using Clock = std::chrono::steady_clock;

    struct Options {
        // On a seat that had no keyboard, ours is the first: applications
        // hear of it only now and ask the compositor for it, and keys sent
        // before an application has it never reach it. No message tells
        // when they have it, so the first key waits this long after the
        // keyboard was made (a program that opens its typer at start-up
        // never waits). A seat that had a keyboard needs no wait.
        std::chrono::milliseconds firstKeyboardSettle{200};

        // The compositor passes every key on to the application at once,
        // into the application's socket, which holds a few hundred
        // kilobytes; one that reads more slowly than keys come (foot
        // drawing, a GTK 4 entry laying out its whole line at every key,
        // which takes longer the longer the line) is disconnected when it
        // is full, and crashes or loses its window. So keys go at a pace:
        // a burst of `pacing.burstEvents` (a chord's key-string), then a
        // steady one; a capital's Shift around its key adds nothing to it.
        // A new keymap, which every application of the seat receives and
        // compiles, is paced as `keymapCost` key events at the steady
        // rate, wherever it comes.
        //
        // Where the kernel tells how full the compositor's socket toward
        // each client is (client_buffers.h), past the burst the typer looks
        // every `eventsPerBufferCheck` events and, while one holds more
        // than `fullBuffer` of unread events, waits for the client to read
        // them: keys go one every `watchedPerEvent` however long the line,
        // and a client as slow as a GTK 4 entry at the end of a long line
        // gets the time it needs (measured under headless sway: at a
        // steady 1 ms per event an entry's socket filled after 2,500
        // characters in one line, and it was cut off; watched, it took
        // 30,000 whole, in 290 s). Only the clients the keys go to are
        // waited for: those whose socket grew between two looks while the
        // keys went (another's may be full: a stopped program's). One that
        // makes its socket no emptier for `stuckClient` is not waited for
        // again in that key-string: an entry reads its socket a piece at a
        // time and handles the keys of a piece before it reads the next,
        // which far into a long line takes it long (an entry that had held
        // a line of 10,000 characters, emptied, read a key every 100 ms or
        // so 2,500 characters into the next). The steady pace stays
        // the one foot needs unwatched: a client in a network namespace of
        // its own is not seen (watched, foot, Qt and the entry took 10,000
        // whole even at 250 us, but an unseen entry was cut off after 600).
        // Until the typer has seen the socket of the client the keys go to
        // grow in a key-string, they go at the unwatched pace below: an
        // unseen entry took 2,500 characters in one line at the steady
        // pace before it was cut off.
        //
        // Where the kernel does not tell, or the client is not seen, keys
        // go one every `pacing.perEvent`, slower as a line goes on, as the
        // entry's work does, up to `pacing.maxPerEvent`, and each line end
        // (Enter) starts the slowdown afresh: a GTK 4 entry takes 10,000 random
        // Windows-1252 characters in one line at this pace, in about 40 s.
        EventPacer::Limits pacing{128, std::chrono::microseconds(1000), std::chrono::nanoseconds(100),
                                  std::chrono::microseconds(3000)};
        std::size_t keymapCost = 64;
        std::chrono::microseconds watchedPerEvent{1000};
        std::size_t eventsPerBufferCheck = 32;
        double fullBuffer = 0.125;
        std::chrono::milliseconds stuckClient{10000};
        std::chrono::milliseconds bufferPoll{2};
        // After this many key events the typer waits until the compositor
        // has handled them, so that no more than these are ever on their
        // way to it.
        std::size_t eventsPerRoundTrip = 128;
        PacingClock* clock = &SteadyPacingClock();
    };

    // A virtual keyboard on the compositor of WAYLAND_DISPLAY. nullptr and
    // one line saying what is wrong and which typers remain when it cannot
    // start.
    static std::unique_ptr<WaylandTyper> Open(std::string& error);
    static std::unique_ptr<WaylandTyper> Open(std::unique_ptr<VirtualKeyboard> keyboard, const Options& options,
                                              std::string& error);

    // Releases every held key and removes the virtual keyboard.
    ~WaylandTyper() override;
    WaylandTyper(const WaylandTyper&) = delete;
    WaylandTyper& operator=(const WaylandTyper&) = delete;

    // Throws std::runtime_error when the compositor is gone or refuses the
    // keys; what was held is released first.
    void Perform(const KeyActions& actions) override;

    // Reads the compositor's messages, so that they never pile up while the
    // program is idle.
    void WhileIdle() override;

    void ReleaseHeldKeys() noexcept override;

private:
    WaylandTyper(std::unique_ptr<VirtualKeyboard> keyboard, const Options& options);

    static xkb_keysym_t KeysymOf(const KeyAction& action);
    std::size_t ProvideKeys(const std::vector<xkb_keysym_t>& keysyms, std::size_t from);
    void Do(const KeyAction& action);
    void TypeKeysym(xkb_keysym_t keysym);
    void PressModifier(Modifier modifier);
    void ReleaseModifier(Modifier modifier);
    void Press(std::uint32_t key);
    void Release(std::uint32_t key);
    void SendModifiers();
    void SendKeymap();
    void Pace(std::size_t events, std::size_t pacedAs, bool keyEvents = true);
    void WaitForClients();

    std::unique_ptr<VirtualKeyboard> keyboard_;
    WaylandKeymap keymap_;
    Clock::time_point firstKeyAllowed_;
    bool watchClients_;  // the kernel tells how full the clients' sockets are
    const EventPacer::Limits unwatchedPace_, watchedPace_;
    EventPacer pacer_;
    PacingClock& clock_;
    std::size_t burstEvents_;
    std::size_t eventsPerBufferCheck_;
    double fullBuffer_;
    PacingClock::TimePoint::duration stuckClient_, bufferPoll_;
    std::size_t eventsInKeyString_ = 0;
    std::size_t eventsSinceBufferCheck_ = 0;
    std::map<std::uint64_t, double> lastFills_;  // each client's socket at the last look
    std::set<std::uint64_t> receivers_;          // in this key-string: those the keys go to
    std::set<std::uint64_t> stuckClients_;       // and of them those that stopped reading
    std::size_t eventsPerRoundTrip_;
    std::size_t eventsSinceRoundTrip_ = 0;
    std::size_t keymapCost_;
    std::vector<std::uint32_t> held_;   // in the order pressed
    int modifierDepth_[3] = {0, 0, 0};  // open groups per modifier: Shift, Ctrl, Alt
    std::uint32_t group_ = 0;           // the keymap's group in effect
    HeldKeysRegistration registration_{*this};
};

}  // namespace drev
