#include "platform/source/chord_key_router.h"

namespace drev {

ChordKeyRouter::ChordKeyRouter(SimulatedKeyboardPort& wiring, unsigned toggleEvdevCode)
    : wiring_(wiring), toggleCode_(toggleEvdevCode) {}

ChordKeyRouter::Route ChordKeyRouter::Press(int device, unsigned evdevCode, bool modifierHeld) {
    auto& keys = held_[device];
    if (keys.contains(evdevCode)) return Repeat(device, evdevCode, modifierHeld);

    Route route = Route::Pass;
    if (!Takes(evdevCode, modifierHeld)) {
        // Ctrl+F and every other key are the application's.
    } else if (evdevCode == toggleCode_) {
        chordModeOn_ = !chordModeOn_;
        route = Route::Toggle;
    } else if (BrailleKeyAt(evdevCode)) {
        route = Route::Braille;
    } else {
        const int chordKey = ChordKeyAt(evdevCode);
        if (holders_[chordKey]++ == 0) wiring_.SetSwitch(chordKey, true);
        route = Route::Chord;
    }
    keys[evdevCode] = route;
    return route;
}

ChordKeyRouter::Route ChordKeyRouter::Repeat(int device, unsigned evdevCode, bool modifierHeld) {
    if (const auto keys = held_.find(device); keys != held_.end())
        if (const auto held = keys->second.find(evdevCode); held != keys->second.end())
            return held->second == Route::Pass ? Route::Pass : Route::Drop;
    return Takes(evdevCode, modifierHeld) ? Route::Drop : Route::Pass;
}

bool ChordKeyRouter::Takes(unsigned evdevCode, bool modifierHeld) const {
    if (modifierHeld) return false;
    return evdevCode == toggleCode_ ||
           (chordModeOn_ && (ChordKeyAt(evdevCode) != 0 || (wiring_.BrailleKeysWanted() && BrailleKeyAt(evdevCode))));
}

ChordKeyRouter::Route ChordKeyRouter::Release(int device, unsigned evdevCode) {
    const auto keys = held_.find(device);
    if (keys == held_.end()) return Route::Pass;
    const auto held = keys->second.find(evdevCode);
    if (held == keys->second.end()) return Route::Pass;
    const Route route = held->second;
    keys->second.erase(held);
    if (route == Route::Chord) ReleaseChordKey(ChordKeyAt(evdevCode), false);
    return route == Route::Pass ? Route::Pass : Route::Drop;
}

bool ChordKeyRouter::AnyKeyHeld(int device) const {
    const auto keys = held_.find(device);
    // Release leaves an empty map behind for the device, so finding an entry is not enough.
    return keys != held_.end() && !keys->second.empty();
}

std::vector<unsigned> ChordKeyRouter::KeysHeld(int device) const {
    std::vector<unsigned> keys;
    if (const auto held = held_.find(device); held != held_.end())
        for (const auto& [code, route] : held->second) keys.push_back(code);
    return keys;
}

std::vector<unsigned> ChordKeyRouter::ForgetDevice(int device) {
    std::vector<unsigned> passed;
    const auto keys = held_.find(device);
    if (keys == held_.end()) return passed;
    for (const auto& [code, route] : keys->second) {
        if (route == Route::Chord) ReleaseChordKey(ChordKeyAt(code), true);
        if (route == Route::Pass) passed.push_back(code);
    }
    held_.erase(keys);
    return passed;
}

std::vector<std::pair<int, unsigned>> ChordKeyRouter::ForgetAll() {
    std::vector<std::pair<int, unsigned>> passed;
    while (!held_.empty()) {
        // Copied because ForgetDevice erases this entry, which also ends the loop.
        const int device = held_.begin()->first;
        for (unsigned code : ForgetDevice(device)) passed.emplace_back(device, code);
    }
    return passed;
}

void ChordKeyRouter::ReleaseChordKey(int chordKey, bool atOnce) {
    if (--holders_[chordKey] != 0) return;
    if (atOnce)
        wiring_.SetSwitch(chordKey, false);
    else
        wiring_.ReleaseSwitch(chordKey);
}

}  // namespace drev
