#include "xtest_keymap.h"

#include <X11/Xutil.h>

#include <algorithm>

namespace drev {

bool CoreKeymap::Load(Display* display) {
    XDisplayKeycodes(display, &minKeycode_, &maxKeycode_);
    int count = maxKeycode_ - minKeycode_ + 1;
    KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(minKeycode_), count, &width_);
    if (!syms) return false;
    if (width_ < 2) {  // no server does this; the code below needs two levels
        XFree(syms);
        return false;
    }
    syms_.assign(syms, syms + static_cast<std::size_t>(count) * width_);
    XFree(syms);
    return true;
}

const KeySym* CoreKeymap::Row(int keycode) const {
    return syms_.data() + static_cast<std::size_t>(keycode - minKeycode_) * width_;
}

std::vector<KeySym> CoreKeymap::RowCopy(int keycode) const {
    const KeySym* row = Row(keycode);
    return {row, row + width_};
}

void CoreKeymap::SetRow(int keycode, const std::vector<KeySym>& row) {
    std::copy_n(row.begin(), width_, syms_.begin() + static_cast<std::ptrdiff_t>(keycode - minKeycode_) * width_);
}

std::vector<int> CoreKeymap::EmptyKeycodes(Display* display) const {
    std::vector<bool> isModifier(static_cast<std::size_t>(maxKeycode_) + 1, false);
    if (XModifierKeymap* modifiers = XGetModifierMapping(display)) {
        for (int i = 0; i < 8 * modifiers->max_keypermod; ++i) {
            KeyCode code = modifiers->modifiermap[i];
            if (code != 0 && code <= maxKeycode_) isModifier[code] = true;
        }
        XFreeModifiermap(modifiers);
    }
    std::vector<int> empty;
    for (int keycode = minKeycode_; keycode <= maxKeycode_; ++keycode) {
        const KeySym* row = Row(keycode);
        bool blank = std::all_of(row, row + width_, [](KeySym s) { return s == NoSymbol; });
        if (blank && !isModifier[keycode]) empty.push_back(keycode);
    }
    return empty;
}

// The core mapping lists group 1's two levels first, then group 2's.
KeySym CoreKeymap::At(int keycode, int group, int level) const {
    int column = (group == 1 ? 2 : 0) + level;
    if (column >= width_) column = level;
    if (column >= width_) return NoSymbol;
    return Row(keycode)[column];
}

std::optional<KeyPlace> CoreKeymap::Find(KeySym keysym, int group) const {
    if (keysym == NoSymbol) return std::nullopt;
    for (int level = 0; level < 2; ++level) {
        for (int keycode = minKeycode_; keycode <= maxKeycode_; ++keycode) {
            if (At(keycode, group, level) == keysym)
                return KeyPlace{static_cast<KeyCode>(keycode), level};
        }
    }
    return std::nullopt;
}

bool CoreKeymap::IsCasePair(int keycode, int group) const {
    KeySym plain = At(keycode, group, 0);
    KeySym shifted = At(keycode, group, 1);
    KeySym lower = NoSymbol, upper = NoSymbol;
    XConvertCase(plain, &lower, &upper);
    return lower == plain && upper == shifted && lower != upper;
}

SpareKeycodePool::SpareKeycodePool(std::vector<int> keycodes) {
    for (int keycode : keycodes) slots_.push_back({keycode, std::nullopt, 0});
}

std::optional<SpareKeycodePool::Lease> SpareKeycodePool::Lend(unsigned long binding) {
    if (slots_.empty()) return std::nullopt;
    ++useCounter_;
    auto same = std::find_if(slots_.begin(), slots_.end(),
                             [&](const Slot& s) { return s.binding == binding; });
    if (same != slots_.end()) {
        same->lastUse = useCounter_;
        return Lease{same->keycode, false};
    }
    // A free keycode costs nothing; taking a bound one back may spoil a
    // character the target has not read yet, so the oldest goes first.
    auto free = std::find_if(slots_.begin(), slots_.end(),
                             [](const Slot& s) { return !s.binding; });
    auto chosen = free != slots_.end()
        ? free
        : std::min_element(slots_.begin(), slots_.end(),
                           [](const Slot& a, const Slot& b) { return a.lastUse < b.lastUse; });
    chosen->binding = binding;
    chosen->lastUse = useCounter_;
    return Lease{chosen->keycode, true};
}

std::vector<int> SpareKeycodePool::TakeBackAll() {
    std::vector<int> bound;
    for (Slot& slot : slots_) {
        if (slot.binding) bound.push_back(slot.keycode);
        slot.binding.reset();
    }
    return bound;
}

void SpareKeycodePool::Forget(int keycode) {
    for (Slot& slot : slots_)
        if (slot.keycode == keycode) slot.binding.reset();
}

bool SpareKeycodePool::Contains(int keycode) const {
    return std::any_of(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.keycode == keycode; });
}

bool SpareKeycodePool::AnyBound() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.binding.has_value(); });
}

}  // namespace drev
