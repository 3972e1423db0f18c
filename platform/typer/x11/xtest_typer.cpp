#include "platform/typer/x11/xtest_typer.h"

#include "platform/x11/x_display.h"
#include "platform/typer/x11/xtest_binding_handover.h"

#include "engine/text/cp1252.h"
#include "platform/typer/layout/named_keysyms.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace drev {
namespace {

// xkbcommon numbers keys as the X server does: the Linux code plus 8.
KeyCode X11Keycode(int evdevCode) { return static_cast<KeyCode>(evdevCode + 8); }

// Ctrl and Alt: the keys tried in order, else any key of the modifier.
struct ModifierKeys {
    KeySym preferred[3];
    int mapIndex;
};
constexpr ModifierKeys kModifierKeys[3] = {
    {{XK_Shift_L, XK_Shift_R, NoSymbol}, ShiftMapIndex},
    {{XK_Control_L, XK_Control_R, NoSymbol}, ControlMapIndex},
    {{XK_Alt_L, XK_Alt_R, XK_Meta_L}, Mod1MapIndex},
};

// The keysym a spare keycode gets for a character: Latin-1 keeps its own
// code, anything else is the Unicode keysym, which every client that
// reads keysyms as text understands.
KeySym BindingKeysym(char32_t c) { return c <= 0xFF ? c : 0x1000000 + c; }

// A keysym's lower and upper case. XConvertCase gives the partners of
// some Latin-1 letters (ß, µ, ÿ) as bare Unicode code points, which are
// no keysyms: those become Unicode keysyms.
struct Case {
    KeySym lower = NoSymbol;
    KeySym upper = NoSymbol;
    friend bool operator==(const Case&, const Case&) = default;
};

Case ConvertCase(KeySym keysym) {
    Case c;
    XConvertCase(keysym, &c.lower, &c.upper);
    for (KeySym* partner : {&c.lower, &c.upper})
        if (*partner != keysym && xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(*partner)) == 0)
            *partner += 0x1000000;
    return c;
}

// What a spare keycode carries for a keysym: the pair of its lower and
// upper case where each is the other's partner, else the keysym alone (a
// title-case letter such as ǅ, or İ, whose small letter is the i of
// another capital). The same keysym always gives the same binding, and
// the binding's lower keysym gives it again.
struct CaseOf : Case {
    explicit CaseOf(KeySym keysym) {
        const Case pair = ConvertCase(keysym);
        const bool partners = (keysym == pair.lower || keysym == pair.upper) && ConvertCase(pair.lower) == pair &&
                              ConvertCase(pair.upper) == pair;
        lower = partners ? pair.lower : keysym;
        upper = partners ? pair.upper : keysym;
    }
};

int IndexOf(Modifier m) { return static_cast<int>(m); }

// The one line for a character that cannot be typed: named by its code
// point (or a named key by its keysym), never shown as text.
std::string NotTyped(KeySym keysym, const std::string& why) {
    char name[64];
    const std::uint32_t c = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym));
    if (c >= 0x20 && c != 0x7F)
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    else
        xkb_keysym_get_name(static_cast<xkb_keysym_t>(keysym), name, sizeof name);
    return std::string("cannot type ") + name + ": " + why + "; it and the rest of its key-string were not typed";
}

// The bindings a spare keycode carries, as the places a typer made them:
// two neighbouring levels that are a letter's small and capital form (or
// the same keysym twice) are one binding, any other keysym one of its own.
std::vector<SparePlacePool::Bound> BindingsCarried(const SpareKeyRow& row) {
    std::vector<SparePlacePool::Bound> bindings;
    for (int group = 0; group < static_cast<int>(row.groups.size()); ++group) {
        const std::vector<unsigned long>& levels = EntryAt(row.groups, group);
        const int count = static_cast<int>(levels.size());
        for (int level = 0; level < count; ++level) {
            const KeySym keysym = EntryAt(levels, level);
            if (keysym == NoSymbol) continue;
            const KeySym next = level % 2 == 0 && level + 1 < count ? EntryAt(levels, level + 1) : NoSymbol;
            const CaseOf pair(keysym);
            const bool paired = next != NoSymbol && (next == keysym || (pair.lower == keysym && pair.upper == next));
            bindings.push_back({{row.keycode, group, level}, {keysym, paired ? next : 0}});
            if (paired) ++level;
        }
    }
    return bindings;
}

// The keysyms our places on a keycode carry.
std::vector<KeySym> KeysymsOf(const std::vector<SparePlacePool::Bound>& bindings) {
    std::vector<KeySym> keysyms;
    for (const SparePlacePool::Bound& bound : bindings)
        keysyms.insert(keysyms.end(), {bound.binding.lower, bound.binding.upper});
    return keysyms;
}

}  // namespace

std::unique_ptr<XTestTyper> XTestTyper::Open(const char* displayName, std::string& error) {
    return Open(displayName, error, Options{});
}

std::unique_ptr<XTestTyper> XTestTyper::Open(const char* displayName, std::string& error,
                                             Options options) {
    std::string shown = displayName ? displayName : (getenv("DISPLAY") ? getenv("DISPLAY") : "");
    Display* display = OpenXDisplay(displayName, error);
    if (!display) {
        if (!error.empty()) return nullptr;  // a server that does not answer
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

XTestTyper::XTestTyper(Display* display, Options options)
    : display_(display), options_(options), pool_({}, 2, 0, options.bindingHold) {}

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
    reader_ = ServerKeymapReader::Open(display_, error);
    if (!reader_) return false;
    // Layout changes by others, and switches of the core keyboard between
    // devices, arrive as these notices.
    constexpr unsigned kNotices = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
    XkbSelectEvents(display_, XkbUseCoreKbd, kNotices, kNotices);
    // A run that was killed may have left keys down and keycodes bound.
    record_ = std::make_unique<LentKeycodeRecord>(display_);
    recoveredKeycodes_ = record_->Begin();
    if (!LoadKeymap()) {
        error = "cannot read the keyboard mapping of the X display";
        return false;
    }
    // Places are filled from the group in effect on, so that typing on
    // them needs no group switch.
    ReadLocks();
    pool_ = SparePlacePool(WithOthersKeycodes(keymap_.EmptyKeycodes()), SpareLevels(), locks_.group,
                           options_.bindingHold);
    AddKeysInUse();
    WithdrawOthersKeycodes();
    return true;
}

// Past the spare keycodes, the groups of media and launch keys after the
// layouts' own: in each layout's group such a key shows its own symbol,
// so it works whatever layout is in effect.
std::vector<int> XTestTyper::AddKeysInUse() {
    const int layouts = LayoutGroups();
    if (layouts >= SparePlacePool::kGroups) return {};
    const std::vector<int> keys = LendableKeysInUse(display_);
    pool_.AddKeysInUse(keys, 1, layouts);
    return keys;
}

// The groups the layouts have: those with a name. The keymap counts the
// groups of its widest key, which may be a lent one.
int XTestTyper::LayoutGroups() const {
    xkb_keymap* keymap = layout_->Keymap();
    const int groups = static_cast<int>(xkb_keymap_num_layouts(keymap));
    int named = 0;
    while (named < groups && xkb_keymap_layout_get_name(keymap, static_cast<xkb_layout_index_t>(named)) != nullptr)
        ++named;
    return named > 0 ? named : groups;
}

// A key in use is claimed with its own groups, which stay its own; what
// it carries then is remembered, to tell later that only our bindings
// were added.
bool XTestTyper::ClaimKey(int keycode) {
    const int kept = pool_.KeptGroups(keycode);
    if (!record_->Claim(keycode, kept)) return false;
    if (kept > 0) {
        std::vector<KeySym> own = keymap_.Row(keycode);
        std::erase(own, static_cast<KeySym>(NoSymbol));
        ownKeysyms_[keycode] = own;
    }
    return true;
}

// Whether the server still shows our bindings on a lent keycode and
// nothing of anyone else's; a key in use that shows only its own groups
// (a keymap loaded meanwhile) has none of ours left.
bool XTestTyper::StillOurs(const CoreKeymap& now, int keycode) const {
    if (!now.CarriesOnly(keycode, CarriedKeysyms(keycode))) return false;
    const int kept = pool_.KeptGroups(keycode);
    if (kept == 0) return true;
    const std::vector<SpareKeyRow> rows = ReadSpareKeys(display_, {keycode});
    return !rows.empty() && static_cast<int>(rows.front().groups.size()) > kept;
}

// What a lent keycode may carry: our bindings, and a key in use its own.
std::vector<KeySym> XTestTyper::CarriedKeysyms(int keycode) const {
    std::vector<KeySym> keysyms = KeysymsOf(pool_.BindingsOn(keycode));
    if (const auto own = ownKeysyms_.find(keycode); own != ownKeysyms_.end())
        keysyms.insert(keysyms.end(), own->second.begin(), own->second.end());
    return keysyms;
}

// Keycodes that other typers have lent are spare too, once given back:
// a typer that finds them all taken waits for them rather than having
// no keycode at all.
std::vector<int> XTestTyper::WithOthersKeycodes(std::vector<int> spare) const {
    spare.insert(spare.end(), othersKeycodes_.begin(), othersKeycodes_.end());
    return spare;
}

void XTestTyper::WithdrawOthersKeycodes() {
    for (const int keycode : othersKeycodes_) pool_.Withdraw(keycode);
}

bool XTestTyper::LoadKeymap() {
    std::optional<LayoutCharacterMap> layout = reader_->Read();
    if (!layout || !keymap_.Load(display_)) return false;
    ++keymapReads_;
    layout_ = std::move(layout);
    othersKeycodes_ = record_->KeycodesOfOthers();
    FindModifierKeys();
    levelThreeModifier_ = layout_->levelThreeKey() ? keymap_.ModifiersOf(X11Keycode(layout_->levelThreeKey())) : 0;
    return true;
}

// Init may have failed before the record was made: then nothing was
// typed or lent, and only the connection is left to close.
XTestTyper::~XTestTyper() {
    if (record_) {
        DeferTermination finishFirst;
        ReleaseKeys();
        if (pool_.AnyBound() && HandOverBindings()) return;
        if (pool_.AnyBound()) {
            XSync(display_, False);
            if (options_.waitForClients) std::this_thread::sleep_until(lastBindingUse_ + options_.bindingHold);
            RestoreBindings();
        }
        record_->End();
        XSync(display_, False);
    }
    record_.reset();
    XCloseDisplay(display_);
}

// A typer that ended just before has left its last bindings to its
// restorer: its keycodes become ours with what they carry, so that the
// same characters need no keymap write and no wait.
bool XTestTyper::AdoptRestorersKeycodes(const std::vector<int>& only) {
    const std::vector<int> taken = record_->TakeOverFromRestorers(only);
    if (taken.empty()) return false;
    for (SpareKeyRow row : ReadSpareKeys(display_, taken)) {
        // A key in use: its own groups are no bindings.
        const int kept = std::min<int>(record_->KeptGroups(row.keycode), static_cast<int>(row.groups.size()));
        const int shown = kept > 0 ? std::min<int>(std::max(kept, LayoutGroups()), static_cast<int>(row.groups.size())) : 0;
        if (kept > 0) {
            std::vector<KeySym>& own = ownKeysyms_[row.keycode];
            own.clear();
            for (int g = 0; g < shown; ++g) {
                std::vector<unsigned long>& levels = EntryAt(row.groups, g);
                for (const unsigned long keysym : levels)
                    if (keysym != NoSymbol) own.push_back(keysym);
                std::fill(levels.begin(), levels.end(), NoSymbol);
            }
        }
        pool_.Adopt(row.keycode, BindingsCarried(row));
        pool_.AddKeysInUse({row.keycode}, kept, shown);
        std::erase(othersKeycodes_, row.keycode);
    }
    // As if typed just now: a client may still read the last keys typed on
    // them.
    lastBindingUse_ = lastTyping_ = Clock::now();
    return true;
}

// Of the keycodes restorers hold, those that carry a character the
// key-string needs are taken over before it is typed. The others stay
// theirs until they are needed: another typer that starts beside this one
// would otherwise find every keycode taken and wait for this one to end.
void XTestTyper::AdoptWhatTheKeyStringNeeds() {
    std::vector<SpareBinding> needed;
    for (const Step& step : steps_)
        if (step.spare && !pool_.Find(*step.spare)) needed.push_back(*step.spare);
    if (needed.empty()) return;
    const std::vector<int> held = record_->RestorersKeycodes();
    if (held.empty()) return;
    std::vector<int> wanted;
    for (const SpareKeyRow& row : ReadSpareKeys(display_, held)) {
        const std::vector<SparePlacePool::Bound> carried = BindingsCarried(row);
        if (std::any_of(carried.begin(), carried.end(), [&](const SparePlacePool::Bound& bound) {
                return std::any_of(needed.begin(), needed.end(), [&](const SpareBinding& binding) {
                    return bound.binding.lower == binding.lower && bound.binding.upper == binding.upper;
                });
            }))
            wanted.push_back(row.keycode);
    }
    if (!wanted.empty()) AdoptRestorersKeycodes(wanted);
}

// The restorer keeps the bindings that clients may still read, on this
// typer's own connection; this process can end at once, and must not
// touch the connection again.
bool XTestTyper::HandOverBindings() {
    const Clock::time_point restoreAt = lastBindingUse_ + options_.bindingHold;
    if (!options_.handOverAtExit || restoreAt <= Clock::now()) return false;
    record_->MarkAsRestorer();
    XSync(display_, False);
    const bool forked = ContinueInRestorer(ConnectionNumber(display_), [this, restoreAt] {
        std::this_thread::sleep_until(restoreAt);
        RestoreBindings();
        record_->End();
        record_.reset();
        XCloseDisplay(display_);
    });
    if (!forked) return false;
    (void)record_.release();  // its window is the restorer's now
    display_ = nullptr;
    return true;
}

void XTestTyper::FindModifierKeys() {
    for (int m = 0; m < 3; ++m) {
        modifierKeys_[m] = 0;
        for (KeySym sym : kModifierKeys[m].preferred) {
            std::optional<KeyStroke> stroke = layout_->FindKeysym(static_cast<std::uint32_t>(sym), {});  // keysyms are 29 bits
            if (stroke && !stroke->shift && !stroke->levelThree) {
                modifierKeys_[m] = X11Keycode(stroke->evdevCode);
                break;
            }
        }
        const std::vector<KeyCode> keys = keymap_.KeysOfModifier(kModifierKeys[m].mapIndex);
        if (modifierKeys_[m] == 0 && !keys.empty()) modifierKeys_[m] = keys.front();
    }
    // The lookup tries Shift with its own Shift key; press that one.
    if (layout_->shiftKey() != 0) modifierKeys_[0] = X11Keycode(layout_->shiftKey());
}

void XTestTyper::Perform(const KeyActions& actions) {
    RestoreIdleBindings();
    ReadLocks();
    record_->Enter();
    PlanSteps(actions);
    AdoptWhatTheKeyStringNeeds();
    BindBeforeTyping();
    PerformGuarded(*this, actions, [this](const KeyAction& action) { PerformOne(action); });
    steps_.clear();
    ReleaseKeys();  // leaves nothing down whatever the actions held
    // Done at the server before anything that another client sends next
    // (the keyboard source's keys held back for this chord).
    XSync(display_, False);
    lastTyping_ = Clock::now();
}

// The actions come in the order they were planned in, one step each.
void XTestTyper::PerformOne(const KeyAction& action) {
    if (nextStep_ >= steps_.size()) return;
    const Step& step = steps_[nextStep_++];
    if (action.kind == KeyAction::Kind::ModifierDown) PressModifier(action.modifier);
    if (action.kind == KeyAction::Kind::ModifierUp) ReleaseModifier(action.modifier);
    if (const std::optional<LayoutTap>& tap = step.onLayout)
        Tap(tap->keycode, tap->shift, tap->levelThree, tap->group, tap->capsOff);
    else if (step.spare)
        TypeOnSpare(*step.spare, step.keysym);
}

bool XTestTyper::Keysyms(const KeyAction& action, std::vector<std::uint32_t>& keysyms, KeySym& bindAs) const {
    if (action.kind == KeyAction::Kind::PressKey) {
        bindAs = NamedKeysym(action.key);
        keysyms = {static_cast<std::uint32_t>(bindAs)};
        return true;
    }
    if (action.kind != KeyAction::Kind::TypeChar) return false;
    const char32_t c = action.character;
    if (c < 0x20 && !IsControlTypedAsKey(c)) return false;
    keysyms = LayoutCharacterMap::CharacterKeysyms(c);
    bindAs = IsControlTypedAsKey(c) ? keysyms.front() : BindingKeysym(c);
    return true;
}

// A named key or a control character arrives as a key of its own, with no
// modifier the typer would add for a level.
bool XTestTyper::NeedsPlainKey(const KeyAction& action) {
    return action.kind == KeyAction::Kind::PressKey || IsControlTypedAsKey(action.character);
}

// A letter with a small and a capital form takes both levels, so that
// Shift gives the capital as on any key. Anything else takes one level,
// unless a modifier of the key-string is held over it: Shift would then
// choose another level, so it takes two, and no modifier is added.
SpareBinding XTestTyper::BindingFor(KeySym keysym, bool plain, bool modifierHeld) const {
    const CaseOf binding(keysym);
    const bool keepPlain = plain || modifierHeld;
    if (binding.lower != binding.upper) return {binding.lower, binding.upper, keepPlain};
    return {binding.lower, modifierHeld ? binding.lower : 0, keepPlain};
}

// The key-string's first character on a spare place is bound, with every
// later one that fits, before its first key goes out: where it can have
// no place, nothing of the key-string is typed.
void XTestTyper::BindBeforeTyping() {
    for (const Step& step : steps_) {
        if (!step.spare) continue;
        if (!pool_.Find(*step.spare)) BindAhead(*step.spare, step.keysym);
        return;
    }
}

// Where each action's key is, looked up once before typing: a miss on a
// spare place can then bind every later one in the same keymap write.
void XTestTyper::PlanSteps(const KeyActions& actions) {
    steps_.clear();
    nextStep_ = 0;
    int depth = 0;  // modifiers of the key-string held
    for (const KeyAction& action : actions) {
        if (action.kind == KeyAction::Kind::ModifierDown) ++depth;
        if (action.kind == KeyAction::Kind::ModifierUp && depth > 0) --depth;
        Step step;
        std::vector<std::uint32_t> keysyms;
        if (Keysyms(action, keysyms, step.keysym)) {
            step.onLayout = FindOnLayout(keysyms);
            if (!step.onLayout) step.spare = BindingFor(step.keysym, NeedsPlainKey(action), depth > 0);
        }
        steps_.push_back(step);
    }
}

// Also reads the notices that came meanwhile, so that they do not pile up
// on the connection of a typer that waits for hours.
void XTestTyper::RestoreIdleBindings() {
    ReadPendingEvents();
    if (pool_.AnyBound() && Clock::now() - lastTyping_ >= options_.bindingHold) {
        RestoreBindings();
        XFlush(display_);
    }
}

void XTestTyper::WaitUntilHandled() { XSync(display_, False); }

void XTestTyper::ReleaseHeldKeys() noexcept {
    if (!record_) return;  // not yet started: nothing held, nothing lent
    ReleaseKeys();
    RestoreBindings();
    record_->End();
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

// The notices of our own writes are skipped. Every other one may be a
// change by someone else, or only a switch of the core keyboard to another
// device (a key pressed on the PC keyboard): the server then sends a
// new-keyboard notice although the keymap is the same.
void XTestTyper::ReadPendingEvents() {
    bool maybeChanged = false;
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != xkbEventBase_) continue;
        const XkbEvent& xkb = reinterpret_cast<const XkbEvent&>(event);
        if (xkb.any.xkb_type == XkbNewKeyboardNotify) {
            maybeChanged = true;
        } else if (xkb.any.xkb_type == XkbMapNotify) {
            const auto own = std::find(ownWrites_.begin(), ownWrites_.end(),
                                       std::pair<int, int>(xkb.map.first_key_sym, xkb.map.num_key_syms));
            if (own != ownWrites_.end() && !(xkb.map.changed & (XkbModifierMapMask | XkbKeyTypesMask)))
                ownWrites_.erase(ownWrites_.begin(), std::next(own));
            else
                maybeChanged = true;
        }
    }
    if (maybeChanged) ReloadIfChanged();
}

// One round trip tells a device switch from a change; only a change costs
// reading the whole keymap. Bindings that the server still holds stay
// lent; the others are gone with the old keymap.
void XTestTyper::ReloadIfChanged() {
    CoreKeymap now;
    if (!now.Load(display_)) return;
    std::vector<int> stillBound;
    for (const int keycode : pool_.BoundKeycodes())
        if (StillOurs(now, keycode)) stillBound.push_back(keycode);
    CoreKeymap expected = keymap_;  // as the server shows our bindings
    for (const int keycode : stillBound) expected.SetRow(keycode, now.Row(keycode));
    if (now == expected) {
        keymap_ = now;
        return;
    }
    std::vector<int> spare = now.EmptyKeycodes();
    spare.insert(spare.end(), stillBound.begin(), stillBound.end());
    if (!LoadKeymap()) {
        pool_.Update(spare, stillBound);
        keymap_ = now;
        return;
    }
    // The change may be another typer binding keycodes that were empty a
    // moment ago: they stay in the pool as its, to be waited for.
    spare = WithOthersKeycodes(spare);
    pool_.Update(spare, stillBound);
    // A new layout may lack the level-three key, or the keymap the type
    // for four levels: the places follow once none of ours is left.
    const int levels = SpareLevels();
    if (levels != pool_.Levels() && !pool_.AnyBound())
        pool_ = SparePlacePool(spare, levels, locks_.group, options_.bindingHold);
    AddKeysInUse();
    WithdrawOthersKeycodes();
}

int XTestTyper::SpareLevels() const {
    return layout_->levelThreeKey() != 0 && levelThreeModifier_ != 0 ? SpareKeyLevels(display_, levelThreeModifier_)
                                                                      : 2;
}

void XTestTyper::ReadLocks() {
    XkbStateRec state;
    if (XkbGetState(display_, XkbUseCoreKbd, &state) != Success) return;
    locks_.group = state.group;
    locks_.lockedModifiers = state.locked_mods;
    lockedGroup_ = state.locked_group;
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

// The first of `keysyms` that the keymap has in any group, as the keys
// stand; else with Caps Lock off for the key, if only that gives it (Caps
// Lock turns é on a French keyboard into É). A keycode we or another typer
// have lent is no key of the layout.
std::optional<XTestTyper::LayoutTap> XTestTyper::FindOnLayout(const std::vector<std::uint32_t>& keysyms) const {
    KeyboardLocks withoutCapsLock = locks_;
    withoutCapsLock.lockedModifiers &= ~std::uint32_t{LockMask};
    for (const bool capsOff : {false, true}) {
        if (capsOff && !CapsLock()) break;
        for (const std::uint32_t keysym : keysyms) {
            const std::optional<KeyStroke> stroke = layout_->FindKeysym(keysym, capsOff ? withoutCapsLock : locks_);
            if (!stroke) continue;
            const int keycode = X11Keycode(stroke->evdevCode);
            const bool othersBinding = std::find(othersKeycodes_.begin(), othersKeycodes_.end(), keycode) !=
                                       othersKeycodes_.end();
            if (pool_.Contains(keycode) || othersBinding) continue;
            const KeyCode levelThree = stroke->levelThree ? X11Keycode(layout_->levelThreeKey()) : 0;
            return LayoutTap{static_cast<KeyCode>(keycode), stroke->shift, levelThree, stroke->group, capsOff};
        }
    }
    return std::nullopt;
}

// Shift held by the key-string ("+a") is the key-string's business. The
// group and Caps Lock are switched for the key and back: the key events
// carry them, so a client reads each key as it was typed, however late.
void XTestTyper::Tap(KeyCode keycode, bool shift, KeyCode levelThree, int group, bool capsOff) {
    const bool otherGroup = group != locks_.group;
    if (otherGroup) LockGroup(lockedGroup_ + group - locks_.group);
    if (capsOff) XkbLockModifiers(display_, XkbUseCoreKbd, LockMask, 0);
    const bool addShift = shift && modifierDepth_[IndexOf(Modifier::Shift)] == 0 && modifierKeys_[0];
    if (addShift) Press(modifierKeys_[0]);
    if (levelThree) Press(levelThree);
    Press(keycode);
    Release(keycode);
    if (levelThree) Release(levelThree);
    if (addShift) Release(modifierKeys_[0]);
    if (capsOff) XkbLockModifiers(display_, XkbUseCoreKbd, LockMask, LockMask);
    if (otherGroup) LockGroup(lockedGroup_);
}

void XTestTyper::LockGroup(int group) {
    const int groups = ServerGroups();
    XkbLockGroup(display_, XkbUseCoreKbd, static_cast<unsigned>(((group % groups) + groups) % groups));
}

// The layout's groups, and the ones our places add: the server counts the
// groups of its keys.
int XTestTyper::ServerGroups() const {
    int groups = layout_->Groups();
    for (const SparePlacePool::Bound& bound : pool_.Bindings()) groups = std::max(groups, bound.place.group + 1);
    return groups;
}

bool XTestTyper::CapsLock() const { return (locks_.lockedModifiers & LockMask) != 0; }

// The key is tapped on its place's group and level, with Caps Lock off:
// clients turn the case of a key round under Caps Lock where its type
// leaves Lock to them, and µ or ß would come as a capital that the
// client's character set may lack.
void XTestTyper::TypeOnSpare(const SpareBinding& binding, KeySym keysym) {
    std::optional<SparePlace> place = pool_.Find(binding);
    if (!place) {
        BindAhead(binding, keysym);
        place = pool_.Find(binding);
        if (!place) throw KeyStringNotTyped(NotTyped(keysym, "its binding was taken back at once"));
    }
    lastBindingUse_ = Clock::now();
    const bool upper = binding.Paired() && keysym != binding.lower;
    const KeyCode levelThree = place->level >= 2 ? X11Keycode(layout_->levelThreeKey()) : 0;
    Tap(static_cast<KeyCode>(place->keycode), (place->level % 2 == 1) || upper, levelThree, place->group,
        CapsLock());
}

// Binds `needed`, and with it the spare bindings still to come in this
// key-string that have a place free now, in one keymap write. Waits first
// where `needed` must take a place that a client may still read (unless
// told never to wait): then the bindings to come take every place that
// the same wait frees, so that a text with more different characters than
// places waits once per batch as large as the places, with one keymap
// write each. Throws when there is no place for `needed`: the key would be
// lost.
void XTestTyper::BindAhead(const SpareBinding& needed, KeySym keysym) {
    const Clock::time_point batchStart = Clock::now();
    const std::optional<SparePlacePool::Lease> lease = LendPlace(needed, LendFor::Needed);
    if (!lease)
        throw KeyStringNotTyped(NotTyped(
            keysym, pool_.AnyWithdrawn()
                        ? "other typers running hold every spare keycode of the X keymap and have bound nothing nor given "
                          "one back for " +
                              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(OthersPatience()).count()) + " s"
                        : "the X keymap has no spare keycode (every keycode carries a key) to bind a character "
                          "its layouts lack to; free one (xmodmap -e 'keycode N =') and type it again"));
    // A free place is usable from the moment it was lent.
    const bool waits = options_.waitForClients && lease->usableAt > Clock::now();
    Clock::time_point usableAt = lease->usableAt;
    std::vector<SpareBinding> bound = {needed};
    std::vector<int> keycodes = {lease->place.keycode};
    for (std::size_t i = nextStep_; i < steps_.size(); ++i) {
        if (!steps_[i].spare) continue;
        const SpareBinding& next = *steps_[i].spare;
        if (std::find(bound.begin(), bound.end(), next) != bound.end() || pool_.Find(next)) continue;
        const std::optional<SparePlacePool::Lease> ahead =
            LendPlace(next, waits ? LendFor::InBatch : LendFor::UsableNow, batchStart);
        if (!ahead) break;
        bound.push_back(next);
        keycodes.push_back(ahead->place.keycode);
        usableAt = std::max(usableAt, ahead->usableAt);
    }
    // The keys typed so far must reach their clients before any keycode
    // changes under them.
    XSync(display_, False);
    if (waits) std::this_thread::sleep_until(usableAt);
    // Recorded first: the server drops what a killed client sent and it has
    // not read yet, and a record of a binding that was never made costs
    // nothing, while a binding nobody recorded would stay.
    for (const SpareBinding& binding : bound) {
        const std::optional<SparePlace> place = pool_.Find(binding);
        if (place) record_->AddBinding(place->keycode, binding.lower, binding.upper);
    }
    std::sort(keycodes.begin(), keycodes.end());
    keycodes.erase(std::unique(keycodes.begin(), keycodes.end()), keycodes.end());
    std::vector<SpareKeyRow> rows;
    for (const int keycode : keycodes)
        rows.push_back({keycode, pool_.GroupsOf(keycode), pool_.KeptGroups(keycode), pool_.OwnGroupsUpTo(keycode)});
    WriteRows(rows);
    spareBindings_ += bound.size();
}

// One write under a server grab; the copy of the core mapping is read
// again, as the server shows our keys over as many columns as it likes.
void XTestTyper::WriteRows(const std::vector<SpareKeyRow>& rows) {
    if (rows.empty()) return;
    ServerGrab grab(display_);
    const std::pair<int, int> range = WriteSpareKeys(display_, rows, levelThreeModifier_);
    if (range.second == 0) return;
    ownWrites_.push_back(range);
    if (ownWrites_.size() > 64) ownWrites_.pop_front();
    ++keymapWrites_;
    CoreKeymap now;
    if (now.Load(display_)) keymap_ = now;
}

// A keycode that another typer running now has claimed is its own. While
// other typers hold every spare keycode, the keycodes of restorers (typers
// that have ended) are taken over; else, for the binding needed next,
// waits for a typer to give one back (unless told never to wait). While
// others hold keycodes, a place of ours that a client may still read is
// waited for only until one of theirs comes free: a typer that ends leaves
// its keycodes to its restorer, and they are taken over at once rather
// than a second later.
std::optional<SparePlacePool::Lease> XTestTyper::LendPlace(const SpareBinding& binding, LendFor how,
                                                           Clock::time_point batchStart) {
    const Clock::time_point keepUsedFrom = how == LendFor::InBatch ? batchStart : Clock::time_point::max();
    const auto lend = [&](bool onlyUsableNow) {
        std::optional<SparePlacePool::Lease> lease = pool_.Lend(binding, Clock::now(), onlyUsableNow, keepUsedFrom);
        while (lease && lease->needsBinding && !ClaimKey(lease->place.keycode)) {
            pool_.Withdraw(lease->place.keycode);
            lease = pool_.Lend(binding, Clock::now(), onlyUsableNow, keepUsedFrom);
        }
        return lease;
    };
    Clock::time_point giveUp = Clock::now() + OthersPatience();
    // Rather than take back a place of ours, take what another typer (the
    // restorer of one that ended) has given back meanwhile.
    if (!pool_.HasFreePlace(binding)) ReadmitFreedKeycodes();
    // Another typer that still binds characters is typing a long text and
    // will give its keycodes back: only one that has stopped is given up on.
    std::optional<CoreKeymap> seen;
    for (;;) {
        const bool othersMayFree = how == LendFor::Needed && options_.waitForClients && pool_.AnyWithdrawn();
        std::optional<SparePlacePool::Lease> lease = lend(how == LendFor::UsableNow || othersMayFree);
        if (how != LendFor::Needed || lease) return lease;
        if (pool_.AnyWithdrawn() && AdoptRestorersKeycodes()) continue;
        if (!othersMayFree) return lease;
        if (Clock::now() >= giveUp) return lend(false);
        if (!seen) {
            seen.emplace();
            seen->Load(display_);
        }
        XFlush(display_);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (CoreKeymap now; now.Load(display_) && !(now == *seen)) {
            *seen = now;
            giveUp = Clock::now() + OthersPatience();
        }
        ReadmitFreedKeycodes();
    }
}

// Withdrawn keycodes that are empty now and that no typer running claims.
void XTestTyper::ReadmitFreedKeycodes() {
    if (!pool_.AnyWithdrawn()) return;
    CoreKeymap now;
    if (!now.Load(display_)) return;
    std::vector<int> freed = now.EmptyKeycodes();
    const std::vector<int> inUse = AddKeysInUse();
    freed.insert(freed.end(), inUse.begin(), inUse.end());
    const std::vector<int> claimed = record_->KeycodesOfOthers();
    std::erase_if(freed, [&](int keycode) { return std::find(claimed.begin(), claimed.end(), keycode) != claimed.end(); });
    pool_.Readmit(freed);
}

// Reads the notices first, and gives a keycode back only while the server
// still holds nothing but our bindings on it: someone else may have
// changed it since.
void XTestTyper::RestoreBindings() {
    if (!pool_.AnyBound()) return;
    XSync(display_, False);
    ReadPendingEvents();
    ServerGrab grab(display_);
    CoreKeymap now;
    const bool loaded = now.Load(display_);
    // A keycode the next typer has taken over from us (as our restorer) is
    // its own now.
    const std::vector<int> claimed = record_->ClaimedKeycodes();
    std::vector<SpareKeyRow> empty;
    for (const int keycode : pool_.BoundKeycodes())
        if (loaded && std::find(claimed.begin(), claimed.end(), keycode) != claimed.end() &&
            StillOurs(now, keycode))
            empty.push_back({keycode, {}, pool_.KeptGroups(keycode)});
    pool_.TakeBackAll();
    const std::pair<int, int> range = WriteSpareKeys(display_, empty, levelThreeModifier_);
    if (range.second != 0) {
        ownWrites_.push_back(range);
        ++keymapWrites_;
    }
    if (now.Load(display_)) keymap_ = now;
    record_->DropBindings();
}

}  // namespace drev
