/*
 * Three views of an X keyboard: a character lookup read through xkbcommon, a local copy of the
 * core keysym table, and a pool that tracks which spare keycode holds which binding. The reader
 * must be opened before it is read, and the core copy loaded before its rows are used. The
 * keycodes without keysyms that the copy finds can feed the pool, which makes no X calls: it
 * answers with a keycode and a time, and its owner writes the row to the server and into the copy.
 */
#include "xtest_keymap.h"

#include <X11/Xlib-xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>

namespace drev {

std::optional<ServerKeymapReader> ServerKeymapReader::Open(Display* display, std::string& error) {
    ServerKeymapReader reader;
    reader.display_ = display;
    xcb_connection_t* connection = XGetXCBConnection(display);
    // The extension must be set up on the connection before the device id is asked for, so the
    // order of the two calls matters. A negative id means that no core keyboard was found.
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr) ||
        (reader.deviceId_ = xkb_x11_get_core_keyboard_device_id(connection)) < 0) {
        error = std::string("X display \"") + DisplayString(display) +
                "\" does not let xkbcommon read its keyboard (XKEYBOARD extension too old?)";
        return std::nullopt;
    }
    // The keymap comes from the server, so the context needs neither include paths nor names from
    // the environment.
    reader.context_.reset(xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES |
                                                                         XKB_CONTEXT_NO_ENVIRONMENT_NAMES)),
                          xkb_context_unref);
    if (!reader.context_) {
        error = "xkbcommon could not start (out of memory?)";
        return std::nullopt;
    }
    return reader;
}

std::optional<LayoutCharacterMap> ServerKeymapReader::Read() const {
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context_.get(), XGetXCBConnection(display_), deviceId_,
                                                        XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) return std::nullopt;
    LayoutCharacterMap map = LayoutCharacterMap::FromKeymap(keymap);
    xkb_keymap_unref(keymap);
    return map;
}

bool CoreKeymap::Load(Display* display) {
    XDisplayKeycodes(display, &minKeycode_, &maxKeycode_);
    const int count = maxKeycode_ - minKeycode_ + 1;
    KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(minKeycode_), count, &width_);
    if (!syms) return false;
    // Rows lie one after another, width_ keysyms each: keycodes 8 to 255 with 7 columns make 248 *
    // 7 = 1736 entries.
    syms_.assign(syms, syms + static_cast<std::size_t>(count) * width_);
    XFree(syms);
    if (width_ < 4) {  // the binding rows fill two groups; no server has fewer columns
        width_ = 0;
        return false;
    }
    // Indexed by the keycode itself, not by its distance from minKeycode_, hence the extra
    // element.
    isModifier_.assign(static_cast<std::size_t>(maxKeycode_) + 1, false);
    if (XModifierKeymap* modifiers = XGetModifierMapping(display)) {
        for (int i = 0; i < 8 * modifiers->max_keypermod; ++i) {
            const KeyCode code = modifiers->modifiermap[i];
            // The modifier map pads unused places with keycode 0, which is no key.
            if (code != 0 && code <= maxKeycode_) isModifier_[code] = true;
        }
        XFreeModifiermap(modifiers);
    }
    return true;
}

std::vector<KeySym> CoreKeymap::Row(int keycode) const {
    if (keycode < minKeycode_ || keycode > maxKeycode_) return {};
    const auto first = syms_.begin() + static_cast<std::ptrdiff_t>(keycode - minKeycode_) * width_;
    return {first, first + width_};
}

void CoreKeymap::SetRow(int keycode, const std::vector<KeySym>& row) {
    // A row of another width would shift or overrun its neighbours, so it is ignored whole.
    if (keycode < minKeycode_ || keycode > maxKeycode_ || row.size() != static_cast<std::size_t>(width_)) return;
    std::copy(row.begin(), row.end(), syms_.begin() + static_cast<std::ptrdiff_t>(keycode - minKeycode_) * width_);
}

// Needs a successful Load, which ensures the four columns written here. For a and A the row is a,
// A, a, A, then NoSymbol to the end.
std::vector<KeySym> CoreKeymap::BindingRow(KeySym lower, KeySym upper) const {
    std::vector<KeySym> row = EmptyRow();
    for (std::size_t column = 0; column < 4; ++column) row[column] = column % 2 == 0 ? lower : upper;
    return row;
}

bool CoreKeymap::CarriesBinding(int keycode, KeySym lower, KeySym upper) const {
    const std::vector<KeySym> row = Row(keycode);
    // The first column must be the lower keysym, so a row emptied meanwhile does not pass for a
    // binding to a real keysym.
    return !row.empty() && row[0] == lower && std::all_of(row.begin(), row.end(), [&](KeySym s) {
        return s == lower || s == upper || s == NoSymbol;
    });
}

std::vector<KeySym> CoreKeymap::EmptyRow() const {
    return std::vector<KeySym>(static_cast<std::size_t>(width_), NoSymbol);
}

std::vector<int> CoreKeymap::EmptyKeycodes() const {
    std::vector<int> empty;
    // A modifier key without keysyms is left out: typing a character on it would also act as that
    // modifier.
    for (int keycode = minKeycode_; keycode <= maxKeycode_; ++keycode)
        if (!isModifier_[keycode] && Row(keycode) == EmptyRow()) empty.push_back(keycode);
    return empty;
}

SpareKeycodePool::SpareKeycodePool(std::vector<int> keycodes, std::chrono::milliseconds reuseAfter)
    : reuseAfter_(reuseAfter) {
    // A keycode listed twice is one slot: two would bind it twice over.
    for (int keycode : keycodes)
        if (!Contains(keycode)) slots_.push_back({keycode, std::nullopt, {}});
}

std::optional<SpareKeycodePool::Lease> SpareKeycodePool::Lend(unsigned long binding, Clock::time_point now) {
    // Also true for an empty pool, so the search for the oldest slot below always has one that may
    // be lent.
    if (std::all_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.withdrawn; })) return std::nullopt;
    auto same = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.binding == binding; });
    if (same != slots_.end()) {
        same->lastUse = now;
        return Lease{same->keycode, false, now};
    }
    // A free keycode costs nothing. A bound one is taken back oldest first,
    // and only once a client that reads its last key late has read it.
    auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.binding && !s.withdrawn; });
    auto chosen = free != slots_.end()
        ? free
        : std::min_element(slots_.begin(), slots_.end(), [](const Slot& a, const Slot& b) {
              // Slots not withdrawn sort first, whatever their last use.
              return std::pair(a.withdrawn, a.lastUse) < std::pair(b.withdrawn, b.lastUse);
          });
    // With a reuse time of 1000 ms, a keycode last used at 5000 and wanted at 5400 is usable at
    // 6000. That later time is stored as its last use, since the new key cannot be typed sooner.
    const Clock::time_point usableAt = chosen->binding ? std::max(now, chosen->lastUse + reuseAfter_) : now;
    chosen->binding = binding;
    chosen->lastUse = usableAt;
    return Lease{chosen->keycode, true, usableAt};
}

std::vector<SpareKeycodePool::Bound> SpareKeycodePool::TakeBackAll() {
    std::vector<Bound> bound = Bindings();
    // The slots stay in the pool and count as free at once, so the owner must empty the returned
    // keycodes on the server itself.
    for (Slot& slot : slots_) slot.binding.reset();
    return bound;
}

void SpareKeycodePool::Update(const std::vector<int>& spare, const std::vector<int>& stillBound) {
    auto listed = [](const std::vector<int>& keycodes, int keycode) {
        return std::find(keycodes.begin(), keycodes.end(), keycode) != keycodes.end();
    };
    // A bound keycode must be in `spare` as well as in `stillBound`, or its slot goes here.
    // Withdrawn slots stay even when unlisted, so that Contains still knows them. Slots that
    // remain keep their last use, and with it the wait before a binding is replaced.
    std::erase_if(slots_, [&](const Slot& s) { return !s.withdrawn && !listed(spare, s.keycode); });
    for (Slot& slot : slots_)
        if (!listed(stillBound, slot.keycode)) slot.binding.reset();
    for (int keycode : spare)
        if (!Contains(keycode)) slots_.push_back({keycode, std::nullopt, {}});
}

void SpareKeycodePool::Withdraw(int keycode) {
    for (Slot& slot : slots_) {
        if (slot.keycode != keycode) continue;
        slot.withdrawn = true;
        // The binding is forgotten without being reported, so a later TakeBackAll does not name
        // this keycode for emptying.
        slot.binding.reset();
    }
}

bool SpareKeycodePool::Readmit(const std::vector<int>& empty) {
    bool any = false;
    for (Slot& slot : slots_) {
        // A withdrawn keycode that still carries keysyms is not in `empty` and stays withdrawn.
        if (!slot.withdrawn || std::find(empty.begin(), empty.end(), slot.keycode) == empty.end()) continue;
        slot.withdrawn = false;
        any = true;
    }
    return any;
}

bool SpareKeycodePool::AnyWithdrawn() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.withdrawn; });
}

bool SpareKeycodePool::Contains(int keycode) const {
    return std::any_of(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.keycode == keycode; });
}

bool SpareKeycodePool::AnyBound() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.binding.has_value(); });
}

std::vector<SpareKeycodePool::Bound> SpareKeycodePool::Bindings() const {
    std::vector<Bound> bound;
    for (const Slot& slot : slots_)
        if (slot.binding) bound.push_back({slot.keycode, *slot.binding});
    return bound;
}

}  // namespace drev
