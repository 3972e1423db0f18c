#include "platform/typer/wayland/wayland_typer.h"

#include "engine/text/cp1252.h"
#include "platform/typer/layout/named_keysyms.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <thread>
#include <utility>

namespace drev {

std::unique_ptr<WaylandTyper> WaylandTyper::Open(std::string& error) {
    std::unique_ptr<VirtualKeyboard> keyboard = OpenWaylandVirtualKeyboard(error);
    if (!keyboard) return nullptr;
    return Open(std::move(keyboard), Options{}, error);
}

std::unique_ptr<WaylandTyper> WaylandTyper::Open(std::unique_ptr<VirtualKeyboard> keyboard,
                                                 const Options& options, std::string& error) {
    std::unique_ptr<WaylandTyper> typer(new WaylandTyper(std::move(keyboard), options));
    try {
        typer->keyboard_->SendKeymap(typer->keymap_.Text());
        typer->keymap_.TakeChanged();
        // The compositor has the keymap, or has said why not, before any key.
        typer->keyboard_->Sync();
    } catch (const std::runtime_error& failure) {
        error = failure.what();
        return nullptr;
    }
    return typer;
}

WaylandTyper::WaylandTyper(std::unique_ptr<VirtualKeyboard> keyboard, const Options& options)
    : keyboard_(std::move(keyboard)),
      firstKeyAllowed_(keyboard_->SeatHadKeyboard() ? Clock::time_point{}
                                                    : Clock::now() + options.firstKeyboardSettle),
      watchClients_(keyboard_->ClientBuffers().has_value()),
      unwatchedPace_(options.pacing),
      watchedPace_{options.pacing.burstEvents, options.watchedPerEvent, {}, {}},
      pacer_(unwatchedPace_, *options.clock),
      clock_(*options.clock),
      burstEvents_(options.pacing.burstEvents),
      eventsPerBufferCheck_(options.eventsPerBufferCheck),
      fullBuffer_(options.fullBuffer),
      stuckClient_(options.stuckClient),
      bufferPoll_(options.bufferPoll),
      eventsPerRoundTrip_(options.eventsPerRoundTrip),
      keymapCost_(options.keymapCost) {}

WaylandTyper::~WaylandTyper() { ReleaseHeldKeys(); }

// The key-string goes in batches, each with the keymap that holds all its
// characters: one keymap for nearly every key-string, and for a long text
// of many different characters (CJK) one for each batch, never one for
// each character. Applications read the keymap and the keys in the order
// sent, so the keys before a new keymap arrive with the old one.
void WaylandTyper::Perform(const KeyActions& actions) {
    if (actions.empty()) return;
    keyboard_->ReadEvents();
    std::vector<xkb_keysym_t> keysyms;
    for (const KeyAction& action : actions) keysyms.push_back(KeysymOf(action));
    eventsInKeyString_ = eventsSinceBufferCheck_ = 0;
    receivers_.clear();
    stuckClients_.clear();
    std::size_t next = 0;
    std::size_t batchEnd = ProvideKeys(keysyms, 0);
    std::this_thread::sleep_until(firstKeyAllowed_);
    PerformGuarded(*this, actions, [&](const KeyAction& action) {
        if (next == batchEnd) batchEnd = ProvideKeys(keysyms, next);
        ++next;
        Do(action);
        keyboard_->Flush();
    });
    ReleaseHeldKeys();  // a list that is not a whole key-string leaves nothing down either
}

void WaylandTyper::WhileIdle() {
    try {
        keyboard_->ReadEvents();
    } catch (const std::runtime_error&) {
        // A lost connection is reported by the next key-string.
    }
}

// The keysym a named key or a character stands for; NoSymbol for others.
xkb_keysym_t WaylandTyper::KeysymOf(const KeyAction& action) {
    if (action.kind == KeyAction::Kind::PressKey) return NamedKeysym(action.key);
    if (action.kind != KeyAction::Kind::TypeChar) return XKB_KEY_NoSymbol;
    return WaylandKeymap::CharacterKeysym(action.character);
}

// Every character of the batch from `from` on gets its key before the
// batch's first key goes down; returns where the batch ends. A new keymap
// starts with no modifier: those the key-string holds are said again.
std::size_t WaylandTyper::ProvideKeys(const std::vector<xkb_keysym_t>& keysyms, std::size_t from) {
    const std::size_t end = keymap_.ProvideBatch(keysyms, from);
    if (keymap_.TakeChanged()) {
        SendKeymap();
        if (!held_.empty()) SendModifiers();
    }
    return end;
}

void WaylandTyper::Do(const KeyAction& action) {
    switch (action.kind) {
    case KeyAction::Kind::ModifierDown: PressModifier(action.modifier); break;
    case KeyAction::Kind::ModifierUp: ReleaseModifier(action.modifier); break;
    case KeyAction::Kind::PressKey:
    case KeyAction::Kind::TypeChar: TypeKeysym(KeysymOf(action)); break;
    }
}

void WaylandTyper::TypeKeysym(xkb_keysym_t keysym) {
    if (keysym == XKB_KEY_NoSymbol) return;
    const WaylandKeymap::Place place = keymap_.Provide(keysym);
    if (keymap_.TakeChanged()) {
        SendKeymap();
        SendModifiers();  // a new keymap starts with none
    }
    // Shift held by the key-string ("+a") is the key-string's business.
    const bool addShift = place.shift && modifierDepth_[static_cast<int>(Modifier::Shift)] == 0;
    const std::uint32_t shiftKey = WaylandKeymap::ModifierKey(Modifier::Shift);
    // The whole character goes out in one write: a process killed
    // outright leaves Shift or a group on only if it dies in the middle of
    // that write. An application's work is the character's, which Shift
    // around it hardly adds to: a capital is paced as its key alone.
    Pace(addShift ? 4 : 2, 2);
    if (place.group != 0) {
        group_ = place.group;
        SendModifiers();
    }
    if (addShift) Press(shiftKey);
    Press(place.key);
    Release(place.key);
    if (addShift) Release(shiftKey);
    if (place.group != 0) {
        group_ = 0;
        SendModifiers();
    }
    // What an application does for each key grows with the line it lays
    // out, not with the whole text.
    if (keysym == XKB_KEY_Return) pacer_.RestartSlowdown();
}

// Nested groups of one modifier ("+(+(a))") hold its key once.
void WaylandTyper::PressModifier(Modifier modifier) {
    if (modifierDepth_[static_cast<int>(modifier)]++ != 0) return;
    Pace(1, 1);
    Press(WaylandKeymap::ModifierKey(modifier));
}

void WaylandTyper::ReleaseModifier(Modifier modifier) {
    int& depth = modifierDepth_[static_cast<int>(modifier)];
    if (depth == 0) return;
    if (--depth != 0) return;
    Pace(1, 1);
    Release(WaylandKeymap::ModifierKey(modifier));
}

// A new keymap costs every application the same, however long the text.
void WaylandTyper::SendKeymap() {
    Pace(keymapCost_, keymapCost_, false);
    keyboard_->SendKeymap(keymap_.Text());
}

// Waits until `events` more may go, paced as `pacedAs` key events (or as
// work that long, for `keyEvents` false), first for the compositor when
// the ones since the last round trip reach the limit.
void WaylandTyper::Pace(std::size_t events, std::size_t pacedAs, bool keyEvents) {
    if (eventsSinceRoundTrip_ + events > eventsPerRoundTrip_ && eventsSinceRoundTrip_ > 0) {
        keyboard_->Sync();
        eventsSinceRoundTrip_ = 0;
    }
    eventsSinceRoundTrip_ += events;
    eventsInKeyString_ += events;
    eventsSinceBufferCheck_ += events;
    // A chord's key-string goes out at once, unchecked.
    if (watchClients_ && eventsInKeyString_ > burstEvents_ && eventsSinceBufferCheck_ >= eventsPerBufferCheck_) {
        eventsSinceBufferCheck_ = 0;
        WaitForClients();
    }
    // The steady pace only while the client the keys go to is in sight:
    // one in a network namespace of its own (a sandboxed application) is
    // not, and gets the pace that slows along the line.
    pacer_.SetLimits(receivers_.empty() ? unwatchedPace_ : watchedPace_);
    if (keyEvents) pacer_.Wait(pacedAs);
    else pacer_.WaitAsFor(pacedAs);
}

// Until no client the keys go to has more than `fullBuffer_` of its
// socket unread. The keys go to the client whose socket grew from one look
// to the next while they went; another's (a stopped program's) is left
// alone however full. One that the keys go to but that makes its socket no
// emptier for `stuckClient_` is not waited for again in the key-string.
void WaylandTyper::WaitForClients() {
    std::map<std::uint64_t, std::pair<double, PacingClock::TimePoint>> lowest;  // fill, and since when
    while (true) {
        const auto buffers = keyboard_->ClientBuffers();
        if (!buffers) return;
        const PacingClock::TimePoint now = clock_.Now();
        std::map<std::uint64_t, double> fills;
        bool full = false;
        for (const ClientBuffer& buffer : *buffers) {
            fills[buffer.socket] = buffer.fill;
            const auto before = lastFills_.find(buffer.socket);
            if (before != lastFills_.end() && buffer.fill > before->second) receivers_.insert(buffer.socket);
            if (buffer.fill <= fullBuffer_ || !receivers_.contains(buffer.socket) ||
                stuckClients_.contains(buffer.socket))
                continue;
            const auto [seen, first] = lowest.try_emplace(buffer.socket, buffer.fill, now);
            if (!first && buffer.fill < seen->second.first) seen->second = {buffer.fill, now};
            if (now - seen->second.second >= stuckClient_) stuckClients_.insert(buffer.socket);
            else full = true;
        }
        lastFills_ = std::move(fills);
        if (!full) return;
        clock_.SleepUntil(now + bufferPoll_);
    }
}

void WaylandTyper::Press(std::uint32_t key) {
    keyboard_->SendKey(key, true);
    held_.push_back(key);
    if (WaylandKeymap::ModifierOfKey(key)) SendModifiers();
}

void WaylandTyper::Release(std::uint32_t key) {
    const auto it = std::find(held_.rbegin(), held_.rend(), key);
    if (it != held_.rend()) held_.erase(std::next(it).base());
    keyboard_->SendKey(key, false);
    if (WaylandKeymap::ModifierOfKey(key)) SendModifiers();
}

// The compositor takes the modifier state from the client, not from the
// modifier keys: every change of it is sent.
void WaylandTyper::SendModifiers() {
    std::uint32_t depressed = 0;
    for (std::uint32_t key : held_)
        if (const auto modifier = WaylandKeymap::ModifierOfKey(key)) depressed |= WaylandKeymap::ModifierMask(*modifier);
    keyboard_->SendModifiers(depressed, group_);
}

void WaylandTyper::ReleaseHeldKeys() noexcept {
    std::fill(std::begin(modifierDepth_), std::end(modifierDepth_), 0);
    if (held_.empty()) return;
    try {
        while (!held_.empty()) {
            keyboard_->SendKey(held_.back(), false);
            held_.pop_back();
        }
        group_ = 0;
        keyboard_->SendModifiers(0, 0);
        // Handled before anything else happens: the process may end next,
        // and the compositor keeps no modifier state a client leaves behind.
        keyboard_->Sync();
    } catch (...) {
        // The connection is gone, and with it the compositor let go of the keys.
        held_.clear();
    }
}

}  // namespace drev
