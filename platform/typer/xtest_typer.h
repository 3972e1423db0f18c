// Types key actions into the focused X11 window through the XTest
// extension. Characters go out with the keycode and Shift level of the
// current keymap; characters the keymap lacks are bound for a while to
// spare keycodes, which are given back once typing has paused.
#pragma once

#include "key_release_guard.h"
#include "keystring.h"
#include "xtest_keymap.h"

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace drev {

class XTestTyper final : public KeyActionSink, public KeyHolder {
public:
    using Clock = std::chrono::steady_clock;

    struct Options {
        // How long a spare-keycode binding stays after the last typing. A
        // client translates a key with the keymap it holds when it reads
        // the event, so a binding undone too early arrives as nothing.
        std::chrono::milliseconds bindingHold{1000};
    };

    // nullptr and a one-line message when the display cannot be used.
    static std::unique_ptr<XTestTyper> Open(const char* displayName, std::string& error);
    static std::unique_ptr<XTestTyper> Open(const char* displayName, std::string& error,
                                            Options options);

    // Releases every held key, waits until the last binding has been in
    // place for the hold time, and gives the keymap back as it was.
    ~XTestTyper() override;

    XTestTyper(const XTestTyper&) = delete;
    XTestTyper& operator=(const XTestTyper&) = delete;

    void Perform(const KeyActions& actions) override;

    // Gives the spare keycodes back once typing has been idle for the hold
    // time. Cheap; a long-running owner calls it from a timer (Perform does
    // it too), so that the keymap is not left changed for long.
    void RestoreIdleBindings();
    void WhileIdle() override { RestoreIdleBindings(); }
    bool Lending() const override { return pool_.AnyBound(); }

    // Releases every key this typer holds down and gives the spare
    // keycodes back at once; for errors and termination signals.
    void ReleaseHeldKeys() noexcept override;

private:
    XTestTyper(Display* display, Options options);
    bool Init(std::string& error);

    void FindModifierKeys();
    void PerformOne(const KeyAction& action);
    void ReleaseKeys();
    void ReadPendingEvents();
    void ReadLockAndGroup();
    void Press(KeyCode keycode);
    void Release(KeyCode keycode);
    void PressModifier(Modifier modifier);
    void ReleaseModifier(Modifier modifier);
    void TypeKeysym(KeySym keysym, bool caseMatters);
    void TypeCharacter(unsigned char cp1252);
    std::optional<KeyPlace> BindToSpare(KeySym keysym);
    void RestoreBindings();

    Display* display_;
    Options options_;
    CoreKeymap keymap_;
    CoreKeymap original_;  // the mapping to give back
    SpareKeycodePool pool_;
    KeyCode modifierKeys_[3] = {0, 0, 0};  // Shift, Ctrl, Alt
    int modifierDepth_[3] = {0, 0, 0};      // open groups per modifier
    std::vector<KeyCode> held_;             // in the order pressed
    bool capsLock_ = false;
    int group_ = 0;
    int xkbEventBase_ = 0;
    Clock::time_point lastTyping_{};
    Clock::time_point lastBindingUse_{};
    HeldKeysRegistration registration_{*this};
};

}  // namespace drev
