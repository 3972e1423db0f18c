// The "uinput" backend: a virtual keyboard made with Linux's uinput device,
// for Wayland sessions and the text console, where no X server takes
// synthetic keys. The keyboard is called "DREV Keyboard" and sends EV_KEY
// events, each followed by SYN_REPORT.
//
// Characters go out as the key and level that the XKB layout named by
// XKB_DEFAULT_LAYOUT (and XKB_DEFAULT_VARIANT; default "us") gives them, so
// that layout must be the one the session uses. A character the layout
// lacks is typed as Ctrl+Shift+U, its hexadecimal code point and a space,
// the Unicode input that GTK and IBus understand. The named keys are fixed
// Linux key codes ({PRTSC} is SysRq/Print, {CLEAR} KEY_CLEAR).
//
// The device cannot tell the session's Caps Lock state; with Caps Lock on,
// letters arrive in the other case.
#pragma once

#include "key_release_guard.h"
#include "keystring.h"
#include "layout_character_map.h"
#include "uinput_device.h"

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace drev {

class UinputTyper final : public KeyActionSink, public KeyHolder {
public:
    static constexpr const char* DeviceName = "DREV Keyboard";

    struct Options {
        std::string layout = "us";
        std::string variant;
        // A new keyboard is only read once the desktop has noticed it, and
        // events still queued when it goes away are lost.
        std::chrono::milliseconds settleAfterCreate{500};
        std::chrono::milliseconds drainBeforeDestroy{100};
    };

    // Layout and variant from XKB_DEFAULT_LAYOUT and XKB_DEFAULT_VARIANT.
    static Options OptionsFromEnvironment();

    // /dev/uinput with OptionsFromEnvironment(). nullptr and a one-line
    // message (what failed, why, and how to get access) when it cannot start.
    static std::unique_ptr<UinputTyper> Open(std::string& error);
    static std::unique_ptr<UinputTyper> Open(std::unique_ptr<UinputDevice> device,
                                             const Options& options, std::string& error);

    // Releases every held key and removes the virtual keyboard.
    ~UinputTyper() override;
    UinputTyper(const UinputTyper&) = delete;
    UinputTyper& operator=(const UinputTyper&) = delete;

    // Throws std::runtime_error when the device stops taking events; what
    // was held is released first.
    void Perform(const KeyActions& actions) override;

    void ReleaseHeldKeys() noexcept override;

private:
    UinputTyper(std::unique_ptr<UinputDevice> device, LayoutCharacterMap map, Options options);
    bool CreateDevice(std::string& error);

    void Do(const KeyAction& action);
    void TypeCharacter(char32_t codePoint);
    void TypeStroke(const KeyStroke& stroke);
    void TypeAsUnicodeInput(char32_t codePoint);
    int KeyFor(char32_t character, int fallback) const;
    void Press(int code);
    void Release(int code);
    void Tap(int code);
    int Send(int code, int value);

    std::unique_ptr<UinputDevice> device_;
    LayoutCharacterMap map_;
    Options options_;
    bool created_ = false;
    bool typed_ = false;
    std::vector<int> held_;                     // in the order pressed
    std::array<bool, 3> keyStringModifiers_{};  // Shift, Ctrl, Alt held by the key-string
    HeldKeysRegistration registration_{*this};
};

}  // namespace drev
