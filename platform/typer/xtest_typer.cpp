#include "xtest_typer.h"

#include "cp1252.h"
#include "named_keysyms.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <thread>

namespace drev {
namespace {

struct ModifierKeys {
    KeySym preferred[3];  // tried in order in the keymap
    int mapIndex;         // else any key of this modifier
};
constexpr ModifierKeys kModifierKeys[3] = {
    {{XK_Shift_L, XK_Shift_R, NoSymbol}, ShiftMapIndex},
    {{XK_Control_L, XK_Control_R, NoSymbol}, ControlMapIndex},
    {{XK_Alt_L, XK_Alt_R, XK_Meta_L}, Mod1MapIndex},
};

// Control characters a key-string may hold as plain bytes.
KeySym ControlKeysym(char32_t c) {
    switch (c) {
        case U'\b': return XK_BackSpace;
        case U'\t': return XK_Tab;
        case U'\n':
        case U'\r': return XK_Return;
        case 0x1B: return XK_Escape;
        case 0x7F: return XK_Delete;
        default: return NoSymbol;
    }
}

// The keysym a spare keycode gets for a character: Latin-1 keeps its own
// code, anything else is the Unicode keysym, which every client that
// reads keysyms as text understands.
KeySym BindingKeysym(char32_t c) { return c <= 0xFF ? c : 0x1000000 + c; }

int IndexOf(Modifier m) { return static_cast<int>(m); }

}  // namespace

std::unique_ptr<XTestTyper> XTestTyper::Open(const char* displayName, std::string& error) {
    return Open(displayName, error, Options{});
}

std::unique_ptr<XTestTyper> XTestTyper::Open(const char* displayName, std::string& error,
                                             Options options) {
    std::string shown = displayName ? displayName : (getenv("DISPLAY") ? getenv("DISPLAY") : "");
    Display* display = XOpenDisplay(displayName);
    if (!display) {
        error = shown.empty()
            ? "no X display: the xtest backend needs an X11 session (DISPLAY is not set); use --backend uinput otherwise"
            : "cannot open X display \"" + shown +
                  "\": the xtest backend needs a running X11 session; check DISPLAY or use --backend uinput";
        return nullptr;
    }
    std::unique_ptr<XTestTyper> typer(new XTestTyper(display, options));
    if (!typer->Init(error)) return nullptr;
    return typer;
}

XTestTyper::XTestTyper(Display* display, Options options) : display_(display), options_(options) {}

bool XTestTyper::Init(std::string& error) {
    int event, errorBase, major, minor;
    if (!XTestQueryExtension(display_, &event, &errorBase, &major, &minor)) {
        error = std::string("X display \"") + DisplayString(display_) +
                "\" lacks the XTEST extension that the xtest backend needs; use --backend uinput";
        return false;
    }
    int opcode, xkbError, xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
    if (!XkbQueryExtension(display_, &opcode, &xkbEventBase_, &xkbError, &xkbMajor, &xkbMinor)) {
        error = std::string("X display \"") + DisplayString(display_) +
                "\" lacks the XKEYBOARD extension that the xtest backend needs; use --backend uinput";
        return false;
    }
    // Layout changes by others arrive as these notices.
    constexpr unsigned kNotices = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
    XkbSelectEvents(display_, XkbUseCoreKbd, kNotices, kNotices);
    if (!keymap_.Load(display_)) {
        error = "cannot read the keyboard mapping of the X display";
        return false;
    }
    original_ = keymap_;
    pool_ = SpareKeycodePool(keymap_.EmptyKeycodes(display_));
    FindModifierKeys();
    return true;
}

XTestTyper::~XTestTyper() {
    {
        DeferTermination finishFirst;
        ReleaseKeys();
        if (pool_.AnyBound()) {
            std::this_thread::sleep_until(lastBindingUse_ + options_.bindingHold);
            RestoreBindings();
        }
        XSync(display_, False);
    }
    XCloseDisplay(display_);
}

void XTestTyper::FindModifierKeys() {
    XModifierKeymap* modmap = XGetModifierMapping(display_);
    for (int m = 0; m < 3; ++m) {
        modifierKeys_[m] = 0;
        for (KeySym sym : kModifierKeys[m].preferred) {
            if (auto place = keymap_.Find(sym, 0)) {
                modifierKeys_[m] = place->keycode;
                break;
            }
        }
        if (modifierKeys_[m] == 0 && modmap) {
            for (int i = 0; i < modmap->max_keypermod && !modifierKeys_[m]; ++i)
                modifierKeys_[m] = modmap->modifiermap[kModifierKeys[m].mapIndex * modmap->max_keypermod + i];
        }
    }
    if (modmap) XFreeModifiermap(modmap);
}

void XTestTyper::Perform(const KeyActions& actions) {
    ReadPendingEvents();
    RestoreIdleBindings();
    ReadLockAndGroup();
    PerformGuarded(*this, actions, [this](const KeyAction& action) { PerformOne(action); });
    ReleaseKeys();  // leaves nothing down whatever the actions held
    // Done at the server before anything that another client sends next
    // (the keyboard source's keys held back for this chord).
    XSync(display_, False);
    lastTyping_ = Clock::now();
}

void XTestTyper::PerformOne(const KeyAction& action) {
    switch (action.kind) {
        case KeyAction::Kind::ModifierDown: PressModifier(action.modifier); break;
        case KeyAction::Kind::ModifierUp: ReleaseModifier(action.modifier); break;
        case KeyAction::Kind::PressKey:
            TypeKeysym(NamedKeysym(action.key), false);
            break;
        case KeyAction::Kind::TypeChar: TypeCharacter(action.character); break;
    }
}

void XTestTyper::RestoreIdleBindings() {
    if (pool_.AnyBound() && Clock::now() - lastTyping_ >= options_.bindingHold) {
        RestoreBindings();
        XFlush(display_);
    }
}

void XTestTyper::ReleaseHeldKeys() noexcept {
    ReleaseKeys();
    RestoreBindings();
    XSync(display_, False);
}

void XTestTyper::ReleaseKeys() {
    while (!held_.empty()) {
        XTestFakeKeyEvent(display_, held_.back(), False, CurrentTime);
        held_.pop_back();
    }
    std::fill(std::begin(modifierDepth_), std::end(modifierDepth_), 0);
    XFlush(display_);
}

// Keeps the keymap copy in step with changes made by others (a layout
// switch); the notices of our own single-key bindings are skipped.
void XTestTyper::ReadPendingEvents() {
    bool foreignChange = false;
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != xkbEventBase_) continue;
        const XkbEvent& xkb = reinterpret_cast<const XkbEvent&>(event);
        if (xkb.any.xkb_type == XkbNewKeyboardNotify) {
            foreignChange = true;
        } else if (xkb.any.xkb_type == XkbMapNotify) {
            if (xkb.map.changed & XkbModifierMapMask) FindModifierKeys();
            bool ownBinding = xkb.map.num_key_syms == 1 && pool_.Contains(xkb.map.first_key_sym);
            if ((xkb.map.changed & XkbKeySymsMask) && !ownBinding) foreignChange = true;
        }
    }
    if (!foreignChange) return;
    // Someone else changed the keyboard. Where our bindings survived, put
    // back what was there; then the new mapping is the one to give back.
    CoreKeymap ours = keymap_;
    std::vector<int> lent = pool_.TakeBackAll();
    if (!keymap_.Load(display_)) return;
    for (int keycode : lent) {
        if (keycode > keymap_.MaxKeycode() || !std::equal(ours.Row(keycode), ours.Row(keycode) + 2, keymap_.Row(keycode)))
            continue;
        std::vector<KeySym> row = original_.RowCopy(keycode);
        row.resize(static_cast<std::size_t>(keymap_.Width()), NoSymbol);
        XChangeKeyboardMapping(display_, keycode, keymap_.Width(), row.data(), 1);
        keymap_.SetRow(keycode, row);
    }
    original_ = keymap_;
    pool_ = SpareKeycodePool(keymap_.EmptyKeycodes(display_));
    FindModifierKeys();
}

void XTestTyper::ReadLockAndGroup() {
    XkbStateRec state;
    if (XkbGetState(display_, XkbUseCoreKbd, &state) != Success) return;
    capsLock_ = (state.locked_mods & LockMask) != 0;
    group_ = state.group;
}

void XTestTyper::Press(KeyCode keycode) {
    XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
    held_.push_back(keycode);
}

void XTestTyper::Release(KeyCode keycode) {
    XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
    auto it = std::find(held_.rbegin(), held_.rend(), keycode);
    if (it != held_.rend()) held_.erase(std::next(it).base());
}

// Nested groups of one modifier ("+(+(a))") hold its key once.
void XTestTyper::PressModifier(Modifier modifier) {
    int m = IndexOf(modifier);
    if (modifierDepth_[m]++ == 0 && modifierKeys_[m]) Press(modifierKeys_[m]);
}

void XTestTyper::ReleaseModifier(Modifier modifier) {
    int m = IndexOf(modifier);
    if (modifierDepth_[m] == 0) return;
    if (--modifierDepth_[m] == 0 && modifierKeys_[m]) Release(modifierKeys_[m]);
}

void XTestTyper::TypeCharacter(unsigned char cp1252) {
    std::optional<char32_t> c = Cp1252ToUnicode(cp1252);
    if (!c) return;
    if (KeySym control = ControlKeysym(*c)) {
        TypeKeysym(control, false);
        return;
    }
    if (*c < 0x20) return;
    // A layout may carry the character under its legacy keysym (EuroSign)
    // or under its Unicode keysym; either key will do.
    KeySym legacy = xkb_utf32_to_keysym(*c);
    KeySym unicode = 0x1000000 + *c;
    if (legacy != NoSymbol && legacy != BindingKeysym(*c) && keymap_.Find(legacy, group_))
        TypeKeysym(legacy, true);
    else if (keymap_.Find(unicode, group_))
        TypeKeysym(unicode, true);
    else
        TypeKeysym(BindingKeysym(*c), true);
}

void XTestTyper::TypeKeysym(KeySym keysym, bool caseMatters) {
    std::optional<KeyPlace> place = keymap_.Find(keysym, group_);
    if (!place || pool_.Contains(place->keycode)) place = BindToSpare(keysym);
    if (!place) return;  // no spare keycode on this server: the key is lost

    bool shift = place->level == 1;
    if (caseMatters && capsLock_ && keymap_.IsCasePair(place->keycode, group_)) shift = !shift;
    // Shift held by the key-string ("+a") is the key-string's business.
    bool addShift = shift && modifierDepth_[IndexOf(Modifier::Shift)] == 0 && modifierKeys_[0];
    if (addShift) Press(modifierKeys_[0]);
    Press(place->keycode);
    Release(place->keycode);
    if (addShift) Release(modifierKeys_[0]);
}

// Both levels are written, lower and upper case: a lone keysym would be
// case-folded by the core protocol (Å would arrive as å). The second group
// repeats the first so a second layout gives the same.
std::optional<KeyPlace> XTestTyper::BindToSpare(KeySym keysym) {
    KeySym lower = NoSymbol, upper = NoSymbol;
    XConvertCase(keysym, &lower, &upper);
    std::optional<SpareKeycodePool::Lease> lease = pool_.Lend(lower);
    if (!lease) return std::nullopt;
    lastBindingUse_ = Clock::now();
    if (lease->needsBinding) {
        std::vector<KeySym> row(static_cast<std::size_t>(keymap_.Width()), NoSymbol);
        for (std::size_t column = 0; column < std::min<std::size_t>(4, row.size()); ++column)
            row[column] = column % 2 == 0 ? lower : upper;
        XChangeKeyboardMapping(display_, lease->keycode, keymap_.Width(), row.data(), 1);
        keymap_.SetRow(lease->keycode, row);
    }
    return KeyPlace{static_cast<KeyCode>(lease->keycode), keysym == lower ? 0 : 1};
}

void XTestTyper::RestoreBindings() {
    for (int keycode : pool_.TakeBackAll()) {
        std::vector<KeySym> row = original_.RowCopy(keycode);
        XChangeKeyboardMapping(display_, keycode, original_.Width(), row.data(), 1);
        keymap_.SetRow(keycode, row);
    }
}

}  // namespace drev
