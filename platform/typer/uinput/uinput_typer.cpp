/*
 * Types key-strings on a virtual keyboard made through uinput. Perform first takes over a changed
 * layout, then plans the keys of the whole list, and only then sends them, so an item that cannot
 * be typed stops the list before a key goes out. While it sends, modifiers_ holds the modifiers
 * the key-string has down and down_ the key codes really pressed; the two differ because a
 * modifier is pressed only once it is needed. Press and Release keep down_ in step with the
 * device, and ReleaseHeldKeys empties both lists at the end of a list and on destruction.
 */
#include "platform/typer/uinput/uinput_typer.h"

#include "platform/typer/layout/compositor_keyboard.h"
#include "engine/text/cp1252.h"
#include "platform/typer/layout/system_keyboard_settings.h"
#include "platform/typer/uinput/kwin_input_devices.h"
#include "platform/typer/uinput/shell_round_trip.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace drev {
namespace {

// An empty variable counts as unset. The order of the names matters: LC_ALL overrides LC_CTYPE,
// which overrides LANG.
std::string FirstSet(std::initializer_list<const char*> names, const char* fallback) {
    for (const char* name : names)
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return value;
    return fallback;
}

[[noreturn]] void WriteFailed(int failure) {
    throw std::runtime_error("cannot write to " + std::string(UinputPath) + ": " + std::strerror(failure));
}

// "é" (U+00E9) or {F13}, for a message.
std::string ItemText(const KeyAction& action) {
    if (action.kind == KeyAction::Kind::PressKey) return "{" + std::string(NamedKeyName(action.key)) + "}";
    std::string text = "\"";
    AppendUtf8(text, action.character);
    return text + "\" (" + CodePointName(action.character) + ")";
}

}  // namespace

UinputTyper::Options UinputTyper::OptionsFor(SessionKeyboard keyboard, std::string composeLocale) {
    Options options;
    options.keyboard = std::move(keyboard);
    options.composeLocale = std::move(composeLocale);
    if (options.keyboard.ibusInKeyPath) {
        options.device.inputMethod = {IbusPerEvent, IbusSettle, {}};
        // Only ever raises the wait, so a longer one already in the options is kept.
        options.device.settleAfterCreate = std::max(options.device.settleAfterCreate, IbusSettleAfterCreate);
    }
    return options;
}

UinputTyper::Options UinputTyper::OptionsForSession() {
    Options options =
        OptionsFor(FindSessionKeyboard(SystemKeyboardSettings{}), FirstSet({"LC_ALL", "LC_CTYPE", "LANG"}, "C"));
    // Replaces the values OptionsFor chose only when a round trip to the shell is available;
    // otherwise those stay. The longer wait after creation applies in both cases.
    if (options.keyboard.ibusInKeyPath)
        if (std::function<void()> roundTrip = GnomeShellRoundTrip())
            options.device.inputMethod = {ShellIbusPerEvent, ShellIbusSettle, std::move(roundTrip)};
    options.device.desktopHasTaken = KwinInputDevices();
    return options;
}

std::unique_ptr<UinputTyper> UinputTyper::Open(std::string& error) {
    std::unique_ptr<UinputDevice> device = OpenUinputDevice(UinputPath, error);
    if (!device) return nullptr;
    return Open(std::move(device), OptionsForSession(), error);
}

// The layout has to be loaded before the keyboard is created, because a uinput device is told its
// keys beforehand and cannot gain any later. That is also why OnKeyboard and FollowLayout ask
// Announces for every key.
std::unique_ptr<UinputTyper> UinputTyper::Open(std::unique_ptr<UinputDevice> device, const Options& options,
                                               std::string& error) {
    std::optional<UinputLayout> layout = UinputLayout::Load(options.keyboard, options.composeLocale, error);
    if (!layout) return nullptr;
    UinputKeyboardSetup setup = UinputKeyboardSetup::Standard();
    setup.AddKeys(layout->Keys());
    std::shared_ptr<UinputKeyboard> keyboard = UinputKeyboard::Create(std::move(device), setup, options.device, error);
    if (!keyboard) return nullptr;
    auto typer = OnKeyboard(std::move(keyboard), std::move(*layout), options.skipUntypable, error);
    // Kept for FollowLayout, which loads later layouts with the same Compose table.
    if (typer) typer->composeLocale_ = options.composeLocale;
    return typer;
}

std::unique_ptr<UinputTyper> UinputTyper::OnKeyboard(std::shared_ptr<UinputKeyboard> keyboard, UinputLayout layout,
                                                     bool skipUntypable, std::string& error) {
    for (int key : layout.Keys()) {
        if (!keyboard->Announces(key)) {
            error = "the virtual keyboard does not announce key " + std::to_string(key) +
                    ", which the keyboard layout " + layout.Session().Describe() + " needs";
            return nullptr;
        }
    }
    return std::unique_ptr<UinputTyper>(new UinputTyper(std::move(keyboard), std::move(layout), skipUntypable));
}

UinputTyper::UinputTyper(std::shared_ptr<UinputKeyboard> keyboard, UinputLayout layout, bool skipUntypable)
    : keyboard_(std::move(keyboard)), layout_(std::move(layout)), skipUntypable_(skipUntypable) {}

// The keyboard is shared and may outlive this typer, so keys still down have to be released here.
UinputTyper::~UinputTyper() { ReleaseHeldKeys(); }

// The keys of every item, found before the first key goes out.
std::vector<std::optional<KeySequence>> UinputTyper::Plan(const KeyActions& actions, std::string& problem) const {
    std::vector<std::optional<KeySequence>> plan;
    for (const KeyAction& action : actions) {
        std::string why;
        std::optional<KeySequence> keys;
        if (action.kind == KeyAction::Kind::PressKey) keys = layout_.Named(action.key, why);
        else if (action.kind == KeyAction::Kind::TypeChar)
            keys = layout_.Character(action.character, why);
        else {
            // Modifier actions get an empty entry, so that plan[i] belongs to actions[i]; Perform
            // counts on that.
            plan.emplace_back();
            continue;
        }
        if (!keys) {
            problem = "cannot type " + ItemText(action) + ": " + why + " (the layout is " +
                      layout_.Session().Describe() + "; XKB_DEFAULT_LAYOUT overrides it)";
            // The caller tells failure by problem, not by the empty plan, which is also the right
            // result for an empty list.
            return {};
        }
        plan.push_back(std::move(keys));
    }
    return plan;
}

// A new keymap or group from the compositor, or another layout from the
// desktop: the layout typed for from now on, if it compiles and the device
// has its keys; else the old one stays.
void UinputTyper::FollowLayout() {
    std::optional<SessionKeyboard> keyboard;
    if (const std::shared_ptr<CompositorKeyboard>& compositor = layout_.Session().compositor;
        compositor && compositor->Poll())
    {
        // Asked for only when the compositor reports a change. The layout watch has its turn if
        // there is no compositor keyboard or it has nothing new.
        keyboard = KeyboardFromCompositor({compositor->KeymapText(), compositor->Group(), compositor});
        if (keyboard) {  // the input methods stay what they were
            keyboard->unicodeInput = layout_.Session().unicodeInput;
            keyboard->ibusInKeyPath = layout_.Session().ibusInKeyPath;
        }
    } else if (const std::shared_ptr<LayoutWatch>& watch = layout_.Session().watch)
        keyboard = watch->Changed(layout_.Session());
    if (!keyboard) return;
    std::string error;
    std::optional<UinputLayout> layout = UinputLayout::Load(*keyboard, composeLocale_, error);
    if (!layout) return;
    // All keys are checked before layout_ is touched, so the typer never ends up with a layout
    // that the device can only partly type.
    for (int key : layout->Keys())
        if (!keyboard_->Announces(key)) return;
    layout_ = std::move(*layout);
}

void UinputTyper::Perform(const KeyActions& actions) {
    // Has to come before Plan, so that one list is planned and sent with the same layout. A change
    // that arrives while keys go out is taken up by the next call.
    FollowLayout();
    std::string problem;
    const std::vector<std::optional<KeySequence>> plan = Plan(actions, problem);
    if (!problem.empty()) {
        // Drops the whole list, not just the item that cannot be typed.
        if (skipUntypable_) return;
        throw UntypableKeyString(problem);
    }
    std::size_t next = 0;
    // The counter moves on by one with each call, so the callback must run once per action and in
    // order.
    PerformGuarded(*this, actions, [&](const KeyAction& action) { Do(action, plan[next++]); });
    ReleaseHeldKeys();  // a list that is not a whole key-string leaves nothing down either
}

void UinputTyper::Do(const KeyAction& action, const std::optional<KeySequence>& keys) {
    switch (action.kind) {
    // Sends nothing yet. The key goes down with the first thing typed under it, or in
    // ReleaseModifier if nothing was.
    case KeyAction::Kind::ModifierDown: modifiers_.push_back({action.modifier, false}); break;
    case KeyAction::Kind::ModifierUp: ReleaseModifier(action.modifier); break;
    case KeyAction::Kind::PressKey:
    // Safe to dereference, as Plan reports a problem instead of leaving the keys of such an item
    // empty.
    case KeyAction::Kind::TypeChar: Type(*keys); break;
    }
}

void UinputTyper::Type(const KeySequence& keys) {
    for (HeldModifier& held : modifiers_) held.actedOn = true;
    // Modifiers lifted here stay in modifiers_, so the next sequence that is not alone presses
    // them again.
    if (keys.alone) LiftHeldModifiers();
    else PressHeldModifiers();
    // A level's Shift that the key-string holds already is not pressed again.
    std::vector<int> alreadyDown;
    // If the key-string holds Shift and types A, the sequence is Shift down, A down, A up, Shift
    // up. Shift is down already, so its press is only noted in alreadyDown; its release finds the
    // note and is skipped too, and Shift stays held for what follows.
    for (const KeyEvent& event : keys.events) {
        if (event.down) {
            if (IsDown(event.code)) alreadyDown.push_back(event.code);
            else Press(event.code);
        } else if (std::erase(alreadyDown, event.code) == 0) {
            Release(event.code);
        }
    }
}

// A modifier that nothing was typed under is tapped, with the ones written
// before it down.
void UinputTyper::ReleaseModifier(Modifier modifier) {
    // Searches from the end, so the modifier written last is the one let go. An up without a
    // matching down does nothing.
    const auto held = std::find_if(modifiers_.rbegin(), modifiers_.rend(),
                                   [&](const HeldModifier& m) { return m.modifier == modifier; });
    if (held == modifiers_.rend()) return;
    const int key = layout_.ModifierKey(modifier);
    // For Ctrl down, Shift down, Shift up, this presses Ctrl and Shift in that order, and then
    // only Shift is released. Ctrl stays down until its own release.
    if (!held->actedOn) PressHeldModifiers();
    // The key may be up already if a sequence sent alone lifted it.
    if (IsDown(key)) Release(key);
    // The base of a reverse iterator points one element further on, so it is advanced once to
    // erase the element that was found.
    modifiers_.erase(std::next(held).base());
}

void UinputTyper::PressHeldModifiers() {
    for (const HeldModifier& held : modifiers_)
        if (const int key = layout_.ModifierKey(held.modifier); !IsDown(key)) Press(key);
}

void UinputTyper::LiftHeldModifiers() {
    for (auto held = modifiers_.rbegin(); held != modifiers_.rend(); ++held)
        if (const int key = layout_.ModifierKey(held->modifier); IsDown(key)) Release(key);
}

bool UinputTyper::IsDown(int code) const { return std::find(down_.begin(), down_.end(), code) != down_.end(); }

void UinputTyper::Press(int code) {
    if (const int failure = keyboard_->WriteKey(code, 1, layout_.IsModifierKey(code)); failure != 0)
        WriteFailed(failure);
    // Noted only after the write succeeded, so a press that failed is not released later.
    down_.push_back(code);
}

void UinputTyper::Release(int code) {
    // Removed before the write, so that ReleaseHeldKeys does not try a failed release again.
    std::erase(down_, code);
    if (const int failure = keyboard_->WriteKey(code, 0, layout_.IsModifierKey(code)); failure != 0)
        WriteFailed(failure);
}

// Writes directly and ignores failures, since Release throws and this also runs in the destructor.
// Each code is taken off the list before its write, so the loop ends even when every write fails.
// The key pressed last goes up first, which releases a key before the modifiers that were down
// under it.
void UinputTyper::ReleaseHeldKeys() noexcept {
    while (!down_.empty()) {
        const int code = down_.back();
        down_.pop_back();
        keyboard_->WriteKey(code, 0, layout_.IsModifierKey(code));  // nothing more can be done if the device is gone
    }
    modifiers_.clear();
}

}  // namespace drev
