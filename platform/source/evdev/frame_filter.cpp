/*
 * Splits device frames into switch changes for the wiring and events for the virtual keyboard. A
 * PC keyboard's frame passes the emergency hold, then the router decides key by key, while
 * holders_ merges the keyboards into one key state. A chord pad only drives the wiring and
 * forwards nothing. Forgetting a device undoes what it still holds down, so it must be called when
 * the device goes.
 */
#include "platform/source/evdev/frame_filter.h"

#include <algorithm>
#include <optional>

namespace drev {

namespace {

bool IsReport(const input_event& event) { return event.type == EV_SYN && event.code == SYN_REPORT; }

input_event KeyRelease(unsigned code) {
    input_event event{};
    event.type = EV_KEY;
    event.code = static_cast<__u16>(code);
    return event;
}

// Closes the frame appended to `out` from `start` on, if anything was.
void EndFrame(std::vector<input_event>& out, std::size_t start, EventFrame frame = {}) {
    if (out.size() == start) return;
    // The frame's own report is reused, keeping its timestamp; the Forget calls have none to pass,
    // so a new one is made.
    out.push_back(!frame.empty() && IsReport(frame.back()) ? frame.back() : SynReport());
}

}  // namespace

PcKeyboardFilter::PcKeyboardFilter(SimulatedKeyboardPort& wiring, unsigned toggleEvdevCode, ModifierKeys modifiers)
    : wiring_(wiring), modifiers_(std::move(modifiers)), router_(wiring, toggleEvdevCode) {}

void PcKeyboardFilter::Filter(int device, EventFrame read, std::vector<input_event>& out) {
    // Scratch space kept between calls; without clearing, the last frame's events could go on
    // again.
    held_.clear();
    emergency_.Filter(device, read, held_);
    const EventFrame frame(held_);
    const std::size_t start = out.size();
    std::optional<input_event> scan;  // waits for the key it belongs to
    const auto flushScan = [&] {
        if (scan) out.push_back(*scan);
        scan.reset();
    };
    for (const input_event& event : frame) {
        if (IsReport(event)) continue;
        if (event.type == EV_MSC && event.code == MSC_SCAN) {
            // Two scan codes in a row: the first belongs to no key, so it goes out on its own.
            flushScan();
            scan = event;
        } else if (event.type == EV_KEY && event.code < KEY_CNT) {
            if (Through(device, event)) {
                flushScan();
                out.push_back(event);
            }
            // Drops the scan code of a key held back. After a key that went through, it is already
            // empty.
            scan.reset();
        } else {
            flushScan();
            out.push_back(event);
        }
    }
    // A scan code at the end of the frame, with no key after it, still goes on.
    flushScan();
    EndFrame(out, start, frame);
}

// Tells whether the event goes on, keeping holders_ in step. With A held on two keyboards, the
// first press makes the count 1 and passes, the second makes it 2 and is dropped; the first
// release leaves 1 and is dropped, the last reaches 0 and passes. The caller has checked that the
// code is below KEY_CNT, the size of holders_.
bool PcKeyboardFilter::Through(int device, const input_event& key) {
    using Route = ChordKeyRouter::Route;
    const unsigned code = key.code;
    switch (key.value) {
    case 1:
        switch (router_.Press(device, code, ModifierHeld())) {
        case Route::Pass: return ++holders_[code] == 1;
        // BrailleKeyAt is dereferenced unchecked, so the router may answer Braille only for codes
        // in PcBrailleKeys.
        case Route::Braille: wiring_.PressBrailleKey(*BrailleKeyAt(code)); return false;
        default: return false;
        }
    case 0:
        // A release whose press never went through has nothing to release.
        return router_.Release(device, code) == Route::Pass && holders_[code] > 0 && --holders_[code] == 0;
    default:
        // A repeat leaves the count alone and passes only while the key is down on the virtual
        // keyboard.
        return router_.Repeat(device, code, ModifierHeld()) == Route::Pass && holders_[code] > 0;
    }
}

// Reads the merged state, so Shift on one keyboard applies to F on another, as does a modifier
// pressed earlier in the same frame.
bool PcKeyboardFilter::ModifierHeld() const {
    return std::any_of(modifiers_.Codes().begin(), modifiers_.Codes().end(),
                       [this](unsigned code) { return holders_[code] > 0; });
}

void PcKeyboardFilter::ReleaseOnVirtualKeyboard(unsigned code, std::vector<input_event>& out) {
    if (holders_[code] > 0 && --holders_[code] == 0) out.push_back(KeyRelease(code));
}

void PcKeyboardFilter::Forget(int device, std::vector<input_event>& out) {
    emergency_.Forget(device);
    const std::size_t start = out.size();
    // Each code gives up one holder, so a key that another keyboard still holds stays down.
    for (unsigned code : router_.ForgetDevice(device)) ReleaseOnVirtualKeyboard(code, out);
    EndFrame(out, start);
}

void PcKeyboardFilter::ForgetAll(std::vector<input_event>& out) {
    emergency_.ForgetAll();
    const std::size_t start = out.size();
    for (const auto& [device, code] : router_.ForgetAll()) ReleaseOnVirtualKeyboard(code, out);
    EndFrame(out, start);
}

ChordPadFilter::ChordPadFilter(SimulatedKeyboardPort& wiring, const ChordKeyCodes& chordKeys)
    : wiring_(wiring), chordKeys_(chordKeys) {}

void ChordPadFilter::Filter(int device, EventFrame frame, std::vector<input_event>&) {
    auto& held = held_[device];
    for (const input_event& event : frame) {
        if (event.type != EV_KEY || event.value == 2) continue;
        const auto it = std::find(chordKeys_.begin(), chordKeys_.end(), event.code);
        if (it == chordKeys_.end()) continue;
        const auto index = static_cast<std::size_t>(it - chordKeys_.begin());
        // Places after the chord keys map to BrailleKey by offset: the first gives value 0, the
        // next 1. The order of chordKeys_ must therefore match the enum. Code 0 is KEY_RESERVED,
        // no real key, and presses nothing.
        if (index >= ChordKeyCount) {  // space, Backspace or Enter: a press is the engine's
            if (event.value == 1 && event.code != 0 && wiring_.BrailleKeysWanted())
                wiring_.PressBrailleKey(static_cast<BrailleKey>(index - ChordKeyCount));
            continue;
        }
        const int key = static_cast<int>(index) + 1;  // the chord key of that place, 1 (A) to 6 (F)
        held[key] = event.value != 0;
        if (held[key])
            wiring_.SetSwitch(key, true);
        else
            wiring_.ReleaseSwitch(key);
    }
}

void ChordPadFilter::Forget(int device, std::vector<input_event>&) {
    const auto it = held_.find(device);
    if (it == held_.end()) return;
    for (int key = 1; key <= KeyCount; ++key)
        if (it->second[key]) wiring_.SetSwitch(key, false);
    // Erasing the entry is also what lets the loop in ForgetAll end.
    held_.erase(it);
}

void ChordPadFilter::ForgetAll(std::vector<input_event>& out) {
    while (!held_.empty()) Forget(held_.begin()->first, out);
}

}  // namespace drev
