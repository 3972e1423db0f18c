// Types key actions into the focused X11 window through the XTest
// extension. Characters go out on the key, level and group where the
// server's XKB keymap has them: in another group than the one in effect,
// the group is switched for that key and back. Characters the keymap lacks
// in every group are bound for a while to the groups and levels of spare
// keycodes (xtest_spare_places.h), all those a key-string needs in one
// keymap write where they fit, and given back once typing has paused. What
// a run that was killed left behind is cleaned up by the next one
// (xtest_lent_record.h).
#pragma once

#include "platform/process/key_release_guard.h"
#include "engine/text/keystring.h"
#include "platform/typer/layout/layout_character_map.h"
#include "platform/typer/x11/xtest_keymap.h"
#include "platform/typer/x11/xtest_lent_record.h"
#include "platform/typer/x11/xtest_spare_keys.h"
#include "platform/typer/x11/xtest_spare_places.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <utility>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace drev {

class XTestTyper final : public KeyActionSink, public KeyHolder {
public:
    using Clock = std::chrono::steady_clock;

    struct Options {
        // How long a spare keycode keeps a binding after its last use. A
        // client translates a key with the keymap it holds when it reads
        // the event, so a binding undone or replaced too early arrives as
        // nothing or as another character. Bindings go back once typing
        // has been idle this long, and a lent keycode gets another
        // character only this long after its last use.
        std::chrono::milliseconds bindingHold{1000};
        // Whether a place used within the hold time is waited for before it
        // gets another character, and the hold time before the end. A
        // program that may hold a keyboard grab while it types must never
        // wait: it binds at once, after the server has handled the keys
        // sent so far, and gives the bindings back at once at the end.
        // That takes more than 300 characters the keymap lacks within the
        // hold time; a client that reads keys that late may then see one as
        // another.
        bool waitForClients = true;
        // At the end, bindings still within their hold time go to a
        // short-lived restorer process (xtest_binding_handover.h) instead
        // of being waited for. Only for a program without threads: the
        // restorer is forked and uses Xlib.
        bool handOverAtExit = false;
    };

    // nullptr and a one-line message when the display cannot be used.
    static std::unique_ptr<XTestTyper> Open(const char* displayName, std::string& error);
    static std::unique_ptr<XTestTyper> Open(const char* displayName, std::string& error,
                                            Options options);

    // Releases every held key and gives the spare keycodes back once the
    // last binding has been in place for the hold time: through the
    // restorer, or after a wait, or at once (see Options).
    ~XTestTyper() override;

    XTestTyper(const XTestTyper&) = delete;
    XTestTyper& operator=(const XTestTyper&) = delete;

    // Throws std::runtime_error, with nothing held, when a character the
    // keymap lacks can have no place: the server has no spare keycode, or
    // other typers keep every one without binding anything for longer
    // than OthersPatience().
    void Perform(const KeyActions& actions) override;

    // Gives the spare keycodes back once typing has been idle for the hold
    // time. Cheap; a long-running owner calls it from a timer (Perform does
    // it too), so that the keymap is not left changed for long.
    void RestoreIdleBindings();
    void WhileIdle() override { RestoreIdleBindings(); }
    bool Lending() const override { return pool_.AnyBound(); }

    // Returns once the server has handled everything this typer sent so
    // far (Perform only sends): for a caller that tells another process
    // the keys are typed.
    void WaitUntilHandled();

    // Releases every key this typer holds down and gives the spare
    // keycodes back at once; for errors and termination signals.
    void ReleaseHeldKeys() noexcept override;

    // How often this typer has written the server's keymap (each write is
    // a keymap notice to every client), how many of the writes bound a
    // character to a spare keycode, and how often it read the keymap.
    std::size_t KeymapWrites() const { return keymapWrites_; }
    std::size_t SpareBindings() const { return spareBindings_; }
    std::size_t KeymapReads() const { return keymapReads_; }

    // Spare keycodes given back at start-up for runs that ended without
    // doing it (SIGKILL, a crash).
    int RecoveredKeycodes() const { return recoveredKeycodes_; }

private:
    XTestTyper(Display* display, Options options);
    bool Init(std::string& error);
    bool LoadKeymap();

    void FindModifierKeys();
    void PerformOne(const KeyAction& action);
    void ReleaseKeys();
    void ReadPendingEvents();
    void ReloadIfChanged();
    void ReadLocks();
    void Press(KeyCode keycode);
    void Release(KeyCode keycode);
    void PressModifier(Modifier modifier);
    void ReleaseModifier(Modifier modifier);
    // Where the layout has one of `keysyms`, as the keys stand now.
    struct LayoutTap {
        KeyCode keycode;
        bool shift;
        KeyCode levelThree;
        int group;
        bool capsOff;
    };
    std::optional<LayoutTap> FindOnLayout(const std::vector<std::uint32_t>& keysyms) const;
    // The keysyms an action types, and what it binds on a spare keycode.
    bool Keysyms(const KeyAction& action, std::vector<std::uint32_t>& keysyms, KeySym& bindAs) const;
    static bool NeedsPlainKey(const KeyAction& action);
    SpareBinding BindingFor(KeySym keysym, bool plain, bool modifierHeld) const;
    // What one action types: a key of the layout, or a character on a
    // spare place; neither for a modifier or a control character not typed.
    struct Step {
        std::optional<LayoutTap> onLayout;
        std::optional<SpareBinding> spare;
        KeySym keysym = NoSymbol;  // the keysym the spare place is to give
    };
    void PlanSteps(const KeyActions& actions);
    void Tap(KeyCode keycode, bool shift, KeyCode levelThree, int group, bool capsOff);
    void TypeOnSpare(const SpareBinding& binding, KeySym keysym);
    void BindAhead(const SpareBinding& needed, KeySym keysym);
    void BindBeforeTyping();
    std::vector<int> WithOthersKeycodes(std::vector<int> spare) const;
    std::vector<int> AddKeysInUse();
    int LayoutGroups() const;
    bool ClaimKey(int keycode);
    std::vector<KeySym> CarriedKeysyms(int keycode) const;
    bool StillOurs(const CoreKeymap& now, int keycode) const;
    void WithdrawOthersKeycodes();
    // How long a typer waits for other typers to give a spare keycode back
    // while the keymap does not change (they bind nothing more) before it
    // gives up: longer than any of them keeps one after its last
    // key-string.
    std::chrono::milliseconds OthersPatience() const { return options_.bindingHold + std::chrono::seconds(9); }
    void WriteRows(const std::vector<SpareKeyRow>& rows);
    void LockGroup(int group);
    int ServerGroups() const;
    bool CapsLock() const;
    void RestoreBindings();
    // How a place is lent: to the binding typed next, which may wait for
    // other typers' keycodes; ahead of it, only a place usable now; or
    // ahead of it in a batch that waits for its places anyway, taking none
    // that the batch uses (used since `batchStart`).
    enum class LendFor { Needed, UsableNow, InBatch };
    std::optional<SparePlacePool::Lease> LendPlace(const SpareBinding& binding, LendFor how,
                                                   Clock::time_point batchStart = {});
    void ReadmitFreedKeycodes();
    bool HandOverBindings();
    bool AdoptRestorersKeycodes(const std::vector<int>& only = {});
    void AdoptWhatTheKeyStringNeeds();
    int SpareLevels() const;

    Display* display_;
    Options options_;
    std::optional<ServerKeymapReader> reader_;
    std::optional<LayoutCharacterMap> layout_;  // the server's keymap, every group
    CoreKeymap keymap_;                         // with our bindings
    SparePlacePool pool_;
    unsigned levelThreeModifier_ = 0;
    std::vector<Step> steps_;  // one per action of the key-string being typed
    std::size_t nextStep_ = 0;
    std::deque<std::pair<int, int>> ownWrites_;  // keycode ranges whose notices are still to come
    std::unique_ptr<LentKeycodeRecord> record_;
    std::vector<int> othersKeycodes_;  // claimed by other typers running: not the layout's
    std::map<int, std::vector<KeySym>> ownKeysyms_;  // of the keys in use we lent groups of
    KeyCode modifierKeys_[3] = {0, 0, 0};  // Shift, Ctrl, Alt
    int modifierDepth_[3] = {0, 0, 0};      // open groups per modifier
    std::vector<KeyCode> held_;             // in the order pressed
    KeyboardLocks locks_;                   // the group in effect and the locked modifiers
    int lockedGroup_ = 0;
    int xkbEventBase_ = 0;
    Clock::time_point lastTyping_{};
    Clock::time_point lastBindingUse_{};
    std::size_t keymapWrites_ = 0;
    std::size_t spareBindings_ = 0;
    std::size_t keymapReads_ = 0;
    int recoveredKeycodes_ = 0;
    HeldKeysRegistration registration_{*this};
};

}  // namespace drev
