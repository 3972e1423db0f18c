/*
 * Compiles the session's keymap with xkbcommon and turns characters and named keys into lists of
 * Linux key presses and releases. Load does the costly work once: it compiles the keymap, finds
 * the modifier keys and, outside the text console, searches for dead-key pairs and the keys of the
 * Unicode input. The lookups after that are const and only read these tables. A character goes to
 * a direct key first, then on the console to Alt with the keypad, and elsewhere to a dead-key pair
 * and last to the Unicode input. A key code of 0 in the tables means that no key was found.
 */
#include "platform/typer/uinput/uinput_layout.h"

#include "platform/typer/layout/named_keysyms.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string_view>

namespace drev {
namespace {

// Why a character the layout lacks cannot be entered, where no input
// method that reads the Unicode input runs.
const std::string NoUnicodeInput =
    "no input method that reads the Unicode input Ctrl+Shift+U (IBus, GTK's own) is known to run: set "
    "GTK_IM_MODULE=ibus where IBus runs";

// xkbcommon numbers keys as the X server does: the Linux code plus 8.
constexpr int EvdevOffset = 8;
// X clients (under XWayland too) cannot receive keycodes above 255.
constexpr xkb_keycode_t MaxX11Keycode = 255;

// Indexed by the digit. The codes must be listed one by one because keypad codes do not follow the
// digits: KEY_KP7 is 71 but KEY_KP0 is 82, so a base code plus the digit would press a wrong key.
constexpr std::array<int, 10> KeypadDigitKeys = {KEY_KP0, KEY_KP1, KEY_KP2, KEY_KP3, KEY_KP4,
                                                 KEY_KP5, KEY_KP6, KEY_KP7, KEY_KP8, KEY_KP9};

// The keysyms that are each modifier, the usual key first, and the key
// used when the layout has none of them.
struct ModifierKeysyms {
    std::array<xkb_keysym_t, 3> keysyms;
    int fallback;
};
// The rows must stay in the order of the Modifier values: FindModifierKeys stores row m in
// modifierKeys_[m], and ModifierKey indexes that array with the enum value. XKB_KEY_NoSymbol only
// fills up a row and is skipped in the search.
constexpr std::array<ModifierKeysyms, 3> ModifierTable = {{
    {{XKB_KEY_Shift_L, XKB_KEY_Shift_R, XKB_KEY_NoSymbol}, KEY_LEFTSHIFT},
    {{XKB_KEY_Control_L, XKB_KEY_Control_R, XKB_KEY_NoSymbol}, KEY_LEFTCTRL},
    {{XKB_KEY_Alt_L, XKB_KEY_Alt_R, XKB_KEY_Meta_L}, KEY_LEFTALT},
}};

// The xkbcommon objects are reference counted; these deleters let a unique_ptr give back the one
// reference it owns on every way out of a function.
struct ContextUnref { void operator()(xkb_context* c) const { xkb_context_unref(c); } };
struct StateUnref { void operator()(xkb_state* s) const { xkb_state_unref(s); } };
struct ComposeTableUnref { void operator()(xkb_compose_table* t) const { xkb_compose_table_unref(t); } };
struct ComposeStateUnref { void operator()(xkb_compose_state* s) const { xkb_compose_state_unref(s); } };

// A plain key costs 0, Shift 1, the level-three key 2 and both together 3. Besides ranking
// dead-key pairs, a cost of 0 is the test for a key that works with no modifier down.
int Cost(const KeyStroke& stroke) { return (stroke.shift ? 1 : 0) + (stroke.levelThree ? 2 : 0); }

// Goes by the name, as xkbcommon calls these keysyms dead_acute, dead_circumflex and so on. A
// keysym without a valid name gives a negative length and counts as not dead.
bool IsDeadKey(xkb_keysym_t keysym) {
    char name[64];
    return xkb_keysym_get_name(keysym, name, sizeof name) > 0 && std::string_view(name).starts_with("dead_");
}

// 0-15 for a keysym that is a hexadecimal digit, else -1.
int HexValue(xkb_keysym_t keysym) {
    // Comparing the character and not the keysym makes keypad digits count too: XKB_KEY_KP_7
    // converts to '7'. A keysym with no character converts to 0 and falls through to -1.
    const std::uint32_t c = xkb_keysym_to_utf32(keysym);
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

// The digit GTK reads from a key pressed alone: the keysym it gives, if
// that is a digit, else the first digit among all the key's groups and
// levels ("canonical_hex_keyval" in GtkIMContextSimple). -1 for none.
int HexDigitGtkReads(xkb_keymap* keymap, xkb_state* state, xkb_keycode_t key) {
    // The state must have no modifier down, since this asks what the key gives when pressed alone.
    // On a French layout the key that gives & alone has 1 on its Shift level, so the search below
    // returns 1 for it.
    if (const int plain = HexValue(xkb_state_key_get_one_sym(state, key)); plain >= 0) return plain;
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, key);
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, key, layout);
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            const xkb_keysym_t* syms = nullptr;
            // Only a level with exactly one keysym is looked at; for an empty level or one with
            // several, syms[0] is not read.
            if (xkb_keymap_key_get_syms_by_level(keymap, key, layout, level, &syms) == 1)
                if (const int value = HexValue(syms[0]); value >= 0) return value;
        }
    }
    return -1;
}

// The single code point of a UTF-8 text, or 0.
char32_t SingleCodePoint(const char* utf8) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    if (bytes[0] == 0) return 0;
    // The first byte tells the length, and the mask on the next line strips its length bits. For
    // é, the bytes C3 A9, the length is 2, C3 & 1F leaves 3, and (3 << 6) | 29 (all hexadecimal)
    // gives E9.
    const int length = bytes[0] < 0x80 ? 1 : bytes[0] < 0xE0 ? 2 : bytes[0] < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? bytes[0] : bytes[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        // The terminating zero is no continuation byte either, so a text cut off in the middle of
        // a character returns here before the loop reads past its end.
        if ((bytes[i] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (bytes[i] & 0x3F);
    }
    // Anything after the first character gives 0, so a Compose result of several characters is not
    // mistaken for its first one.
    return bytes[length] == 0 ? c : 0;
}

// Lower case without leading zeros, so é (U+00E9) gives "e9". HexDigitValue relies on the lower
// case.
std::string Hex(char32_t codePoint) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(codePoint));
    return text;
}

// Takes only 0-9 and a-f: '9' gives 9 and 'c' gives 12. An upper-case letter would give a negative
// value, which is no valid index into hexDigitKeys_.
int HexDigitValue(char digit) { return digit <= '9' ? digit - '0' : digit - 'a' + 10; }

std::string NamedKeyText(NamedKey key) { return "{" + std::string(NamedKeyName(key)) + "}"; }

}  // namespace

std::shared_ptr<xkb_keymap> CompileSessionKeymap(const SessionKeyboard& keyboard) {
    // The compiled keymap holds its own reference to the context, so giving up this one on return
    // does not take the context away from the keymap.
    std::unique_ptr<xkb_context, ContextUnref> context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!context) return nullptr;
    xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);  // the caller says what failed
    // A keymap text takes precedence over the rule names. If it does not compile, the result is
    // nullptr and the names are not tried instead.
    if (!keyboard.keymapText.empty()) {
        xkb_keymap* keymap = xkb_keymap_new_from_string(context.get(), keyboard.keymapText.c_str(),
                                                        XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (keymap == nullptr) return nullptr;
        return std::shared_ptr<xkb_keymap>(keymap, xkb_keymap_unref);
    }
    // names below stores bare pointers, so these two strings need to be variables that live until
    // the keymap is compiled; temporaries would leave the pointers dangling.
    const std::string layouts = keyboard.LayoutNames();
    const std::string variants = keyboard.VariantNames();
    xkb_rule_names names{};
    // A null model or options string makes xkbcommon use its built-in default, as the context was
    // told to leave the environment variables alone.
    names.model = keyboard.model.empty() ? nullptr : keyboard.model.c_str();
    names.layout = layouts.c_str();
    names.variant = variants.c_str();
    names.options = keyboard.options.empty() ? nullptr : keyboard.options.c_str();
    xkb_keymap* keymap = xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr) return nullptr;
    return std::shared_ptr<xkb_keymap>(keymap, xkb_keymap_unref);
}

std::optional<UinputLayout> UinputLayout::Load(const SessionKeyboard& keyboard, const std::string& composeLocale,
                                               std::string& error) {
    const std::shared_ptr<xkb_keymap> keymap = CompileSessionKeymap(keyboard);
    if (!keymap) {
        error = "cannot load the keyboard layout " + keyboard.Describe() +
                " with xkbcommon; set XKB_DEFAULT_LAYOUT (and XKB_DEFAULT_VARIANT) to the layout your "
                "session uses, such as us or de (the layouts come with the xkb-data package)";
        return std::nullopt;
    }
    UinputLayout layout(keyboard, LayoutCharacterMap::FromKeymap(keymap.get()));
    layout.FindModifierKeys();
    // On the text console Character turns to ConsoleInput before it looks at these tables, so they
    // stay empty there and the search through the Compose table is saved.
    if (!keyboard.textConsole) {
        layout.FindDeadKeyPairs(keymap.get(), composeLocale);
        layout.FindUnicodeInputKeys(keymap.get());
    }
    return layout;
}

// All searches for a single key go through here, so they agree on what the current layout can
// type. A stroke in another group is refused because StrokeEvents presses only Shift, the
// level-three key and the key itself: nothing would switch the group, and the session would read
// another keysym from the key.
std::optional<KeyStroke> UinputLayout::InCurrentLayout(std::uint32_t keysym) const {
    const int group = static_cast<int>(keyboard_.activeLayout);
    std::optional<KeyStroke> stroke = map_.FindKeysym(keysym, KeyboardLocks{group, 0});
    if (stroke && stroke->group != group) return std::nullopt;  // the session's group is out of reach
    return stroke;
}

// Modifiers go down first and the rest comes up in reverse, so the key is down only while its
// level is selected. With both flags set the order is Shift, level three, key down, then key,
// level three, Shift up.
std::vector<KeyEvent> UinputLayout::StrokeEvents(const KeyStroke& stroke) const {
    std::vector<int> keys;
    if (stroke.shift) keys.push_back(ModifierKey(Modifier::Shift));
    if (stroke.levelThree) keys.push_back(map_.levelThreeKey());
    keys.push_back(stroke.evdevCode);
    std::vector<KeyEvent> events;
    for (int key : keys) events.push_back({key, true});
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) events.push_back({*key, false});
    return events;
}

// The fixed list counts the usual keys even where the layout gives them another meaning; the other
// two tests add keys outside the list that the layout uses as modifiers. UinputTyper hands the
// answer to the keyboard with every key it writes.
bool UinputLayout::IsModifierKey(int code) const {
    constexpr int PcModifierKeys[] = {KEY_LEFTSHIFT, KEY_RIGHTSHIFT, KEY_LEFTCTRL, KEY_RIGHTCTRL, KEY_LEFTALT,
                                      KEY_RIGHTALT,  KEY_LEFTMETA,   KEY_RIGHTMETA, KEY_CAPSLOCK};
    return std::find(std::begin(PcModifierKeys), std::end(PcModifierKeys), code) != std::end(PcModifierKeys) ||
           std::find(modifierKeys_.begin(), modifierKeys_.end(), code) != modifierKeys_.end() ||
           code == map_.levelThreeKey();
}

void UinputLayout::FindModifierKeys() {
    for (std::size_t m = 0; m < ModifierTable.size(); ++m) {
        // Set before the search, so that the entry holds a usable key even if no keysym of the row
        // is found.
        modifierKeys_[m] = ModifierTable[m].fallback;
        for (xkb_keysym_t keysym : ModifierTable[m].keysyms) {
            const auto stroke = keysym == XKB_KEY_NoSymbol ? std::nullopt : InCurrentLayout(keysym);
            // A modifier has to work when pressed by itself. Where Meta_L is only on the Shift
            // level of a key, its cost is 1 and that key is passed over.
            if (stroke && Cost(*stroke) == 0) {
                modifierKeys_[m] = stroke->evdevCode;
                break;
            }
        }
    }
}

// Every dead key of the current layout, followed by every keysym of it, fed
// through the Compose table; the cheapest pair for each character is kept.
void UinputLayout::FindDeadKeyPairs(xkb_keymap* keymap, const std::string& composeLocale) {
    std::unique_ptr<xkb_context, ContextUnref> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    // This and the later early return leave deadKeyPairs_ empty, which is no failure: Character
    // then goes on to the Unicode input.
    if (!context) return;
    xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);  // an unknown locale is no error here
    std::unique_ptr<xkb_compose_table, ComposeTableUnref> table(
        xkb_compose_table_new_from_locale(context.get(), composeLocale.c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS));
    if (!table)
        table.reset(xkb_compose_table_new_from_locale(context.get(), "C", XKB_COMPOSE_COMPILE_NO_FLAGS));
    if (!table) return;
    std::unique_ptr<xkb_compose_state, ComposeStateUnref> compose(
        xkb_compose_state_new(table.get(), XKB_COMPOSE_STATE_NO_FLAGS));

    std::map<xkb_keysym_t, KeyStroke> strokes;  // every keysym the current layout types
    const xkb_layout_index_t group = static_cast<xkb_layout_index_t>(keyboard_.activeLayout);
    const xkb_keycode_t last = std::min(xkb_keymap_max_keycode(keymap), MaxX11Keycode);
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= last; ++key) {
        // A key may have fewer groups than the keymap; one without the current group adds nothing
        // here.
        if (group >= xkb_keymap_num_layouts_for_key(keymap, key)) continue;
        for (xkb_level_index_t level = 0; level < xkb_keymap_num_levels_for_key(keymap, key, group); ++level) {
            const xkb_keysym_t* syms = nullptr;
            // A keysym found on an earlier key is skipped, as InCurrentLayout would give the same
            // stroke for it again.
            if (xkb_keymap_key_get_syms_by_level(keymap, key, group, level, &syms) != 1 || strokes.count(syms[0]))
                continue;
            if (const auto stroke = InCurrentLayout(syms[0])) strokes.emplace(syms[0], *stroke);
        }
    }
    for (const auto& [dead, deadStroke] : strokes) {
        if (!IsDeadKey(dead)) continue;
        // The second key runs over the dead keys as well, the first one included, because a dead
        // key pressed twice can also make a character.
        for (const auto& [second, secondStroke] : strokes) {
            // Each pair has to start from nothing; otherwise a sequence left unfinished by the
            // pair before would run on into this one.
            xkb_compose_state_reset(compose.get());
            xkb_compose_state_feed(compose.get(), dead);
            xkb_compose_state_feed(compose.get(), second);
            // Only a sequence that is complete after these two keysyms counts. One that needs a
            // third is still composing here, and one the table lacks is cancelled or was never
            // begun.
            if (xkb_compose_state_get_status(compose.get()) != XKB_COMPOSE_COMPOSED) continue;
            char text[16];
            // A longer result is cut to 15 bytes, which is still more than one character, so
            // SingleCodePoint turns it down all the same.
            xkb_compose_state_get_utf8(compose.get(), text, sizeof text);
            const char32_t made = SingleCodePoint(text);
            if (made == 0) continue;
            // Costs of both strokes are added: a pair of plain keys (0) replaces one whose second
            // key needs Shift (1). On a tie the earlier pair stays, and since the map is sorted by
            // keysym the choice is the same on every run.
            const auto found = deadKeyPairs_.find(made);
            if (found == deadKeyPairs_.end() ||
                Cost(deadStroke) + Cost(secondStroke) < Cost(found->second.dead) + Cost(found->second.second))
                deadKeyPairs_[made] = Pair{deadStroke, secondStroke};
        }
    }
}

void UinputLayout::FindUnicodeInputKeys(xkb_keymap* keymap) {
    // UnicodeInput holds Ctrl and Shift itself and presses only the key code kept here, so U has
    // to be the Shift level of its key. With U on any other level unicodeStart_ stays empty and
    // the Unicode input is reported as impossible.
    if (const auto start = InCurrentLayout(XKB_KEY_U); start && start->shift && !start->levelThree)
        unicodeStart_ = start;
    if (const auto space = InCurrentLayout(XKB_KEY_space); space && Cost(*space) == 0) spaceKey_ = space->evdevCode;

    std::unique_ptr<xkb_state, StateUnref> state(xkb_state_new(keymap));
    if (!state) return;
    // Three modifier masks come first, then the pressed, latched and locked group. The state thus
    // has the session's group locked and no modifier down, as when a digit key is pressed alone.
    xkb_state_update_mask(state.get(), 0, 0, 0, 0, 0, static_cast<xkb_layout_index_t>(keyboard_.activeLayout));
    // A key that gives the digit itself is best; else one GTK reads as it.
    ByHexDigit readAsDigit{};
    const xkb_keycode_t last = std::min(xkb_keymap_max_keycode(keymap), MaxX11Keycode);
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= last; ++key) {
        // Keycodes up to 8 would give a Linux code of 0 or less, and 0 already means no key.
        if (key <= EvdevOffset) continue;
        const int code = static_cast<int>(key) - EvdevOffset;
        if (const int plain = HexValue(xkb_state_key_get_one_sym(state.get(), key)); plain >= 0) {
            // The lowest key code wins, here and in readAsDigit. On a French layout no key gives 1
            // alone, so digit 1 comes from readAsDigit, where KEY_1 (2) is met before KEY_KP1
            // (79).
            if (hexDigitKeys_[plain] == 0) hexDigitKeys_[plain] = code;
        } else if (const int read = HexDigitGtkReads(keymap, state.get(), key); read >= 0) {
            if (readAsDigit[read] == 0) readAsDigit[read] = code;
        }
    }
    // The second choice only fills gaps. A digit still at 0 after this has no key, and
    // UnicodeInputProblem names it.
    for (int digit = 0x0; digit <= 0xF; ++digit)
        if (hexDigitKeys_[digit] == 0) hexDigitKeys_[digit] = readAsDigit[digit];
}

std::optional<KeySequence> UinputLayout::Character(char32_t codePoint, std::string& why) const {
    // A character can have more than one keysym; the first that the current layout has is used.
    // The false lets modifiers held by the key-string stay down, so that Ctrl with c remains a
    // shortcut.
    for (const std::uint32_t keysym : LayoutCharacterMap::CharacterKeysyms(codePoint))
        if (const auto stroke = InCurrentLayout(keysym)) return KeySequence{StrokeEvents(*stroke), false};
    // ConsoleInput has an answer for whatever is left, so on the console the result is never empty
    // and why is not set.
    if (keyboard_.textConsole) return ConsoleInput(codePoint);
    if (const auto pair = deadKeyPairs_.find(codePoint); pair != deadKeyPairs_.end()) {
        KeySequence sequence{StrokeEvents(pair->second.dead), true};
        for (const KeyEvent& event : StrokeEvents(pair->second.second)) sequence.events.push_back(event);
        return sequence;
    }
    return UnicodeInput(codePoint, why);
}

// Returns the first obstacle found. Only the digits passed in matter: é needs keys for e and 9,
// and a missing 7 does not stop it. Callers compare the result with NoUnicodeInput, so that text
// must be returned unchanged.
std::string UinputLayout::UnicodeInputProblem(std::string_view hexDigits) const {
    if (!keyboard_.unicodeInput) return NoUnicodeInput;
    const std::string needs = ", which the Unicode input Ctrl+Shift+U needs";
    if (!unicodeStart_) return "the keyboard layout " + LayoutName() + " has no key for U" + needs;
    if (spaceKey_ == 0) return "the keyboard layout " + LayoutName() + " has no space bar" + needs;
    for (const char digit : hexDigits)
        if (hexDigitKeys_[HexDigitValue(digit)] == 0)
            return "the keyboard layout " + LayoutName() + " has no key for the hexadecimal digit " +
                   std::string(1, digit) + needs;
    return {};
}

std::optional<KeySequence> UinputLayout::UnicodeInput(char32_t codePoint, std::string& why) const {
    const std::string digits = Hex(codePoint);
    why = UnicodeInputProblem(digits);
    if (why == NoUnicodeInput) why = "the keyboard layout " + LayoutName() + " has no key for it, and " + why;
    if (!why.empty()) return std::nullopt;
    const int ctrl = ModifierKey(Modifier::Ctrl);
    const int shift = ModifierKey(Modifier::Shift);
    const int u = unicodeStart_->evdevCode;
    // Ctrl and Shift are up again before the digits, since the digit keys were chosen for what
    // they give when pressed alone. For é the keys e and 9 follow, then the space that ends the
    // input.
    KeySequence sequence{{{ctrl, true}, {shift, true}, {u, true}, {u, false}, {shift, false}, {ctrl, false}}, true};
    for (const char digit : digits) {
        const int key = hexDigitKeys_[HexDigitValue(digit)];
        sequence.events.insert(sequence.events.end(), {{key, true}, {key, false}});
    }
    sequence.events.insert(sequence.events.end(), {{spaceKey_, true}, {spaceKey_, false}});
    return sequence;
}

// Alt held while the decimal code point is typed on the keypad; the
// console enters the character when Alt goes up.
KeySequence UinputLayout::ConsoleInput(char32_t codePoint) const {
    // For é (U+00E9, decimal 233) the keypad keys 2, 3 and 3 are each pressed and released between
    // Alt down and Alt up.
    const int alt = ModifierKey(Modifier::Alt);
    KeySequence sequence{{{alt, true}}, true};
    for (const char digit : std::to_string(static_cast<unsigned>(codePoint))) {
        const int key = KeypadDigitKeys[static_cast<std::size_t>(digit - '0')];
        sequence.events.insert(sequence.events.end(), {{key, true}, {key, false}});
    }
    sequence.events.push_back({alt, false});
    return sequence;
}

// A named key has no second way as characters have: without a key for its keysym in the current
// layout it fails, and why says so.
std::optional<KeySequence> UinputLayout::Named(NamedKey key, std::string& why) const {
    if (const auto stroke = InCurrentLayout(NamedKeysym(key))) return KeySequence{StrokeEvents(*stroke), false};
    why = "the keyboard layout " + LayoutName() + " has no key for " + NamedKeyText(key);
    return std::nullopt;
}

// UinputTyper refuses a layout if the device lacks one of these codes, so a new way of typing that
// presses other keys must add them here.
std::set<int> UinputLayout::Keys() const {
    const std::vector<int> used = map_.UsedKeys();
    std::set<int> keys(used.begin(), used.end());
    keys.insert(modifierKeys_.begin(), modifierKeys_.end());
    for (std::size_t k = 0; k < NamedKeysyms.size(); ++k)
        if (const auto stroke = InCurrentLayout(NamedKeysyms[k])) keys.insert(stroke->evdevCode);
    for (const auto& [character, pair] : deadKeyPairs_) keys.insert({pair.dead.evdevCode, pair.second.evdevCode});
    if (keyboard_.textConsole) keys.insert(KeypadDigitKeys.begin(), KeypadDigitKeys.end());
    // 0 marks a missing key in this class and must not be asked of the device as if it were one.
    keys.erase(0);
    return keys;
}

std::vector<std::string> UinputLayout::Limits() const {
    std::vector<std::string> limits;
    std::string missing;
    // The index is also cast to NamedKey for the message, so NamedKeysyms has to be in the order
    // of that enum.
    for (std::size_t k = 0; k < NamedKeysyms.size(); ++k)
        if (!InCurrentLayout(NamedKeysyms[k])) missing += " " + NamedKeyText(static_cast<NamedKey>(k));
    if (!missing.empty())
        limits.push_back("the keyboard layout " + LayoutName() + " has no key for" + missing +
                         "; key-strings with them type nothing");
    // Asks for all sixteen digits, so a gap that only some characters would run into is reported
    // as well. On the console the tables are empty and a problem always comes back, which is why
    // both branches test textConsole.
    if (const std::string problem = UnicodeInputProblem("0123456789abcdef");
        !keyboard_.textConsole && problem == NoUnicodeInput)
        limits.push_back("characters the keyboard layout " + LayoutName() + " lacks type nothing: " + problem);
    else if (!keyboard_.textConsole && !problem.empty())
        limits.push_back(problem + "; characters the layout lacks type nothing");
    return limits;
}

// For layout de with variant nodeadkeys this gives "de(nodeadkeys)". activeLayout must be a valid
// index into layouts.
std::string UinputLayout::LayoutName() const {
    const XkbLayout& layout = keyboard_.layouts[keyboard_.activeLayout];
    return layout.variant.empty() ? layout.layout : layout.layout + "(" + layout.variant + ")";
}

}  // namespace drev
