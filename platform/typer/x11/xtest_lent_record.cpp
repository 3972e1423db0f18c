/*
 * Keeps a list on the root window of the keycodes that typers have borrowed, so that two typers do
 * not use the same one and a killed typer's bindings can be undone. Each typer owns a hidden
 * window bearing a random token; an entry whose window is gone, or bears another token, belongs to
 * a typer that has ended. Begin cleans up after those and enters this typer, Enter only enters it.
 * Claim then reserves a keycode, AddBinding notes what is put on it, and End removes the typer's
 * entries.
 */
#include "platform/typer/x11/xtest_lent_record.h"

#include "platform/typer/x11/xtest_keymap.h"
#include "platform/typer/x11/xtest_spare_keys.h"

#include <X11/Xatom.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <unistd.h>

namespace drev {
namespace {

constexpr const char* PropertyName = "_DREV_KEYBOARD_LENT_KEYCODES";
constexpr const char* RestorerMarkName = "_DREV_KEYBOARD_RESTORER";

// At most 16 hexadecimal digits and the terminating zero, so 20 bytes are enough. Tokens are
// compared as text, so the window property and the check against an entry must both be written by
// this function.
std::string TokenText(std::uint64_t token) {
    char text[20];
    std::snprintf(text, sizeof text, "%" PRIx64, token);
    return text;
}

// The server may give the window id of an ended client to a new one; 64 random bits tell the two
// apart.
std::uint64_t NewToken() {
    std::random_device random;
    return (static_cast<std::uint64_t>(random()) << 32) ^ random();
}

// The text of a STRING property, or nullopt if it is missing or of another type.
std::optional<std::string> ReadText(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is counted in units of 4 bytes, so up to 4 MiB are read. Any type is accepted
    // here and checked below, where a missing property shows as type None.
    if (XGetWindowProperty(display, window, property, 0, 1 << 20, False, AnyPropertyType, &type, &format, &items,
                           &after, &data) != Success)
        return std::nullopt;
    std::optional<std::string> text;
    // The length comes from the item count. An empty STRING property gives an empty text, not
    // nullopt.
    if (type == XA_STRING && format == 8) text.emplace(reinterpret_cast<char*>(data), items);
    if (data) XFree(data);
    return text;
}

// The direct children of the root window, among which every typer's window is found because it is
// created there. Empty when the query fails.
std::vector<Window> TopLevelWindows(Display* display) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<Window> windows;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        windows.assign(children, children + count);
        if (children) XFree(children);
    }
    return windows;
}

// The XTEST slave keyboard attached to the master keyboard this client
// types into; -1 if there is none.
int XTestKeyboardId(Display* display) {
    int opcode = 0, event = 0, error = 0, major = 2, minor = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success)
        return -1;
    int pointer = 0;
    // Asked for without creating it: if the atom does not exist, no device can have the property.
    const Atom xtestDevice = XInternAtom(display, "XTEST Device", True);
    if (xtestDevice == None || !XIGetClientPointer(display, None, &pointer)) return -1;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    int masterKeyboard = -1, found = -1;
    // A master pointer's attachment is the master keyboard paired with it. If the pointer is
    // device 2 and its attachment 3, the loop below looks for the slave keyboard attached to 3
    // that is marked as an XTEST device.
    for (int i = 0; i < count; ++i)
        if (devices[i].deviceid == pointer) masterKeyboard = devices[i].attachment;
    for (int i = 0; i < count && found < 0; ++i) {
        if (devices[i].use != XISlaveKeyboard || devices[i].attachment != masterKeyboard) continue;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XIGetProperty(display, devices[i].deviceid, xtestDevice, 0, 1, False, AnyPropertyType, &type, &format,
                          &items, &after, &data) == Success &&
            format == 8 && items == 1 && data[0] == 1)
            found = devices[i].deviceid;
        if (data) XFree(data);
    }
    if (devices) XIFreeDeviceInfo(devices);
    return found;
}

// Whether the typers that made entries are gone: each owner is asked of
// the server once per look at the record, which may hold hundreds of
// entries of a few typers.
class GoneOwners {
public:
    GoneOwners(Display* display, Atom property) : display_(display), property_(property) {}

    // The key holds window and token, since a reused window id may stand in the record under two
    // tokens. Answers and the window list are kept for the object's lifetime, so it should not
    // outlive the server grab it is used under.
    bool operator()(const LentEntry& entry) {
        const std::pair<Window, std::uint64_t> owner(entry.owner, entry.token);
        if (const auto known = gone_.find(owner); known != gone_.end()) return known->second;
        if (!listed_) {
            windows_ = TopLevelWindows(display_);
            listed_ = true;
        }
        // The order matters: the property is read only if the window is still listed, because
        // reading from a destroyed one is an X error, which by default ends the program. A window
        // without the property counts as gone too.
        const bool gone = std::find(windows_.begin(), windows_.end(), entry.owner) == windows_.end() ||
                          ReadText(display_, entry.owner, property_) != TokenText(entry.token);
        return gone_[owner] = gone;
    }

private:
    Display* display_;
    Atom property_;
    bool listed_ = false;
    std::vector<Window> windows_;
    std::map<std::pair<Window, std::uint64_t>, bool> gone_;
};

}  // namespace

// One line for each entry, where the number of fields tells the kinds apart. Owner 1400001, token
// ab and pid 42 alone enter a typer; a further c8 claims keycode 200, c8 2 claims it behind 2 kept
// groups, and c8 61 41 records a binding to a and A. All numbers but the pid are hexadecimal.
std::string FormatEntries(const std::vector<LentEntry>& entries) {
    std::string text;
    char line[160];
    for (const LentEntry& e : entries) {
        std::snprintf(line, sizeof line, "%lx %s %ld", e.owner, TokenText(e.token).c_str(), e.pid);
        text += line;
        if (e.keycode != 0) {
            std::snprintf(line, sizeof line, " %x", static_cast<unsigned>(e.keycode));
            text += line;
        }
        if (e.IsClaim() && e.keptGroups > 0) {
            std::snprintf(line, sizeof line, " %x", static_cast<unsigned>(e.keptGroups));
            text += line;
        }
        if (e.IsBinding()) {
            std::snprintf(line, sizeof line, " %lx %lx", e.lower, e.upper);
            text += line;
        }
        text += '\n';
    }
    return text;
}

// The reverse of FormatEntries. Any client can write to the root window, so a line that does not
// fit is skipped by itself and the others still count.
std::vector<LentEntry> ParseEntries(std::string_view text) {
    std::vector<LentEntry> entries;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        LentEntry e;
        unsigned keycode = 0;
        if (!(fields >> std::hex >> e.owner >> e.token >> std::dec >> e.pid) || e.owner == 0) continue;
        std::vector<unsigned long> rest;
        for (unsigned long number = 0; fields >> std::hex >> number;) rest.push_back(number);
        // The loop above stops at the end of the line or at something that is no number; only the
        // first is accepted.
        if (!fields.eof() || rest.size() > 3) continue;
        if (!rest.empty()) {
            keycode = static_cast<unsigned>(rest[0]);
            // 0 would read as an entry without a keycode, and X keycodes end at 255.
            if (keycode == 0 || keycode > 255) continue;
            e.keycode = static_cast<int>(keycode);
        }
        if (rest.size() == 2) {
            // XKB has at most 4 groups, so with up to 3 kept there is room for one more.
            if (rest[1] == 0 || rest[1] > 3) continue;
            e.keptGroups = static_cast<int>(rest[1]);
        }
        if (rest.size() == 3) {
            e.lower = rest[1];
            e.upper = rest[2];
            if (e.lower == NoSymbol) continue;
        }
        entries.push_back(e);
    }
    return entries;
}

ServerGrab::ServerGrab(Display* display) : display_(display) { XGrabServer(display_); }

// The flush matters: an ungrab left in Xlib's buffer would keep all other clients stopped until
// this one next sent something.
ServerGrab::~ServerGrab() {
    XUngrabServer(display_);
    XFlush(display_);
}

// The keys that are down on the XTEST keyboard, whichever client pressed them. Empty when there is
// no such device or it cannot be opened.
std::vector<KeyCode> KeysHeldByXTest(Display* display) {
    std::vector<KeyCode> held;
    const int id = XTestKeyboardId(display);
    XDevice* device = id >= 0 ? XOpenDevice(display, static_cast<XID>(id)) : nullptr;
    if (!device) return held;
    if (XDeviceState* state = XQueryDeviceState(display, device)) {
        XInputClass* item = state->data;
        for (int i = 0; i < state->num_classes; ++i) {
            if (item->c_class == KeyClass) {
                const auto* keys = reinterpret_cast<XKeyState*>(item);
                // One bit for each keycode in 32 bytes, beginning at 8, the lowest an X server
                // uses. Keycode 38 is bit 6 of byte 4.
                for (int keycode = 8; keycode < 256 && keycode < 8 * 32; ++keycode)
                    if (keys->keys[keycode / 8] & (1 << (keycode % 8))) held.push_back(static_cast<KeyCode>(keycode));
            }
            // The class records differ in size, so each one's own length leads to the next.
            item = reinterpret_cast<XInputClass*>(reinterpret_cast<char*>(item) + item->length);
        }
        XFreeDeviceState(state);
    }
    XCloseDevice(display, device);
    return held;
}

LentKeycodeRecord::LentKeycodeRecord(Display* display)
    : display_(display), property_(XInternAtom(display, PropertyName, False)),
      restorerMark_(XInternAtom(display, RestorerMarkName, False)) {
    XSetWindowAttributes attributes{};
    // The window is this typer's sign of life: it is not mapped, and the server destroys it when
    // the connection ends, even if the process was killed.
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), -1, -1, 1, 1, 0, 0, InputOnly,
                            CopyFromParent, 0, &attributes);
    self_ = {window_, NewToken(), static_cast<long>(getpid())};
    const std::string token = TokenText(self_.token);
    // The token must be on the window before any entry names it, or another typer would take this
    // one for gone.
    XChangeProperty(display_, window_, property_, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(token.data()), static_cast<int>(token.size()));
}

// Removes the sign of life only. Entries still in the record then count as those of a gone typer,
// and the next Begin deals with them.
LentKeycodeRecord::~LentKeycodeRecord() {
    XDestroyWindow(display_, window_);
    XFlush(display_);
}

std::vector<LentEntry> LentKeycodeRecord::Read() const {
    return ParseEntries(ReadText(display_, DefaultRootWindow(display_), property_).value_or(""));
}

// Replaces the whole text, so `entries` must include the lines of the other typers as well. With
// no entries the property is deleted.
void LentKeycodeRecord::Write(const std::vector<LentEntry>& entries) const {
    if (entries.empty()) {
        XDeleteProperty(display_, DefaultRootWindow(display_), property_);
        return;
    }
    const std::string text = FormatEntries(entries);
    XChangeProperty(display_, DefaultRootWindow(display_), property_, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

// Appending needs no round trip; the server adds to the property as one step.
void LentKeycodeRecord::Append(const LentEntry& entry) const {
    // FormatEntries ends each entry with a newline, so entries appended one after another stay on
    // lines of their own.
    const std::string text = FormatEntries({entry});
    XChangeProperty(display_, DefaultRootWindow(display_), property_, XA_STRING, 8, PropModeAppend,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

// Enters this typer after undoing what typers now gone have left behind, and returns how many
// keycodes were given back. All of it happens under one grab, so no other typer can claim or clean
// up in between.
int LentKeycodeRecord::Begin() {
    ServerGrab grab(display_);
    GoneOwners gone(display_, property_);
    std::vector<LentEntry> kept;
    std::map<int, std::vector<LentEntry>> goneBindings;  // by keycode
    std::vector<LentEntry> goneClaims;
    bool anyGone = false;
    for (const LentEntry& entry : Read()) {
        if (!gone(entry)) {
            kept.push_back(entry);
            continue;
        }
        anyGone = true;
        if (entry.IsBinding()) goneBindings[entry.keycode].push_back(entry);
        if (entry.IsClaim()) goneClaims.push_back(entry);
    }
    // Only a keycode its typer claimed while it was empty was lent, and
    // only the bindings that typer made there count.
    for (auto& [keycode, bindings] : goneBindings) {
        // The list for a keycode may end up empty while the keycode stays in the map; the check
        // before giving back leaves such a keycode alone.
        std::erase_if(bindings, [&, keycode = keycode](const LentEntry& bound) {
            return std::none_of(goneClaims.begin(), goneClaims.end(), [&](const LentEntry& claim) {
                return claim.SameOwner(bound) && claim.keycode == keycode;
            });
        });
    }
    // A keycode that a typer still running has recorded is its binding now,
    // even with the same character: the gone one may have been killed
    // before its binding was made, or bound it before the live one took it.
    for (const LentEntry& entry : kept) goneBindings.erase(entry.keycode);
    int givenBack = 0;
    if (anyGone) {
        // A typer killed between press and release leaves its keys down, so they are released
        // before their keycodes are emptied.
        for (KeyCode keycode : KeysHeldByXTest(display_)) XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
        CoreKeymap keymap;
        std::vector<SpareKeyRow> empty;
        if (!goneBindings.empty() && keymap.Load(display_)) {
            for (const auto& [keycode, bindings] : goneBindings) {
                std::vector<KeySym> keysyms;
                // An upper keysym that is NoSymbol does no harm here, as CarriesOnly passes over
                // empty places.
                for (const LentEntry& bound : bindings) keysyms.insert(keysyms.end(), {bound.lower, bound.upper});
                // A key in use keeps its own groups; only what follows them goes.
                int keptGroups = 0;
                for (const LentEntry& claim : goneClaims)
                    if (claim.keycode == keycode && !bindings.empty() && claim.SameOwner(bindings.front()))
                        keptGroups = claim.keptGroups;
                if (keptGroups > 0) {
                    const std::vector<SpareKeyRow> rows = ReadSpareKeys(display_, {keycode});
                    // With no more groups than were kept, there is nothing of the typer's left to
                    // remove. If 2 were kept and 3 are there, the third one goes.
                    if (rows.empty() || static_cast<int>(rows.front().groups.size()) <= keptGroups) continue;
                    for (int g = 0; g < keptGroups; ++g) {
                        // The key's own keysyms also appear in the core row, so they have to be
                        // allowed in the check below.
                        const std::vector<unsigned long>& levels = EntryAt(rows.front().groups, g);
                        keysyms.insert(keysyms.end(), levels.begin(), levels.end());
                    }
                }
                // Any keysym that the record does not explain means that someone else has changed
                // the key since, and then it is not touched.
                if (bindings.empty() || keymap.IsModifier(keycode) || !keymap.CarriesOnly(keycode, keysyms)) continue;
                empty.push_back({keycode, {}, keptGroups});
            }
        }
        WriteSpareKeys(display_, empty, 0);
        givenBack = static_cast<int>(empty.size());
    }
    // Only live typers' entries and this one's are written back, so those of the gone disappear in
    // the same grab in which their keycodes were emptied.
    kept.push_back(self_);
    Write(kept);
    entered_ = true;
    return givenBack;
}

// Enters the typer without reading the record or cleaning up. After Begin, or a first Enter, it
// does nothing, so the typer is not listed twice.
void LentKeycodeRecord::Enter() {
    if (entered_) return;
    Append(self_);
    entered_ = true;
}

// Reserves a keycode for this typer, or returns false if it is no longer free. Looking and
// appending share one grab; otherwise two typers could both find the keycode free and both claim
// it. One claimed earlier returns true without a question to the server.
bool LentKeycodeRecord::Claim(int keycode, int keptGroups) {
    if (std::find(claimed_.begin(), claimed_.end(), keycode) != claimed_.end()) return true;
    ServerGrab grab(display_);
    if (keptGroups == 0) {
        int width = 0;
        // Asks the server and not a CoreKeymap copy, which would not show a change made by another
        // client.
        KeySym* row = XGetKeyboardMapping(display_, static_cast<KeyCode>(keycode), 1, &width);
        const bool empty = row && std::all_of(row, row + width, [](KeySym s) { return s == NoSymbol; });
        if (row) XFree(row);
        if (!empty) return false;
    } else {
        const std::vector<SpareKeyRow> rows = ReadSpareKeys(display_, {keycode});
        // A key in use must still have exactly the groups to be kept; one more may be another
        // client's addition, and fewer would leave a gap.
        if (rows.empty() || static_cast<int>(rows.front().groups.size()) != keptGroups) return false;
    }
    GoneOwners gone(display_, property_);
    // Only a live typer's entry stands in the way. Those of a gone typer do not, since the keycode
    // has just been found as it should be.
    for (const LentEntry& entry : Read())
        if (entry.keycode == keycode && !entry.SameOwner(self_) && !gone(entry)) return false;
    LentEntry claim = self_;
    claim.keycode = keycode;
    claim.keptGroups = keptGroups;
    Append(claim);
    claimed_.push_back(keycode);
    return true;
}

// Taken from the record, so it also answers for keycodes taken over from a restorer, whose claims
// this typer did not write. 0 means either that no group was kept or that there is no such claim.
int LentKeycodeRecord::KeptGroups(int keycode) const {
    for (const LentEntry& e : Read())
        if (e.IsClaim() && e.SameOwner(self_) && e.keycode == keycode) return e.keptGroups;
    return 0;
}

// The mark carries the token, so that it counts only together with entries of this same typer.
void LentKeycodeRecord::MarkAsRestorer() {
    const std::string token = TokenText(self_.token);
    XChangeProperty(display_, window_, restorerMark_, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(token.data()), static_cast<int>(token.size()));
}

// Whether the owner of an entry is a restorer still running, each owner
// asked once.
class LiveRestorers {
public:
    LiveRestorers(Display* display, Atom property, Atom restorerMark)
        : display_(display), restorerMark_(restorerMark), gone_(display, property) {}

    bool operator()(const LentEntry& entry) {
        if (const auto known = restorers_.find(entry.owner); known != restorers_.end()) return known->second;
        // Whether the owner is gone is settled first, so that the mark is not read from a
        // destroyed window.
        const bool restorer =
            !gone_(entry) && ReadText(display_, entry.owner, restorerMark_) == TokenText(entry.token);
        return restorers_[entry.owner] = restorer;
    }

private:
    Display* display_;
    Atom restorerMark_;
    GoneOwners gone_;
    std::map<Window, bool> restorers_;
};

std::vector<int> LentKeycodeRecord::RestorersKeycodes() const {
    ServerGrab grab(display_);
    LiveRestorers restorer(display_, property_, restorerMark_);
    std::vector<int> keycodes;
    for (const LentEntry& e : Read())
        if (e.IsClaim() && !e.SameOwner(self_) && restorer(e)) keycodes.push_back(e.keycode);
    return keycodes;
}

// Makes the wanted entries of running restorers this typer's own and returns the keycodes newly
// claimed; an empty `only` means all of them. The keymap is not touched, so the bindings stay in
// place. Once renamed, the entries no longer match the restorer as their owner, and its End leaves
// them in the record.
std::vector<int> LentKeycodeRecord::TakeOverFromRestorers(const std::vector<int>& only) {
    ServerGrab grab(display_);
    std::vector<LentEntry> entries = Read();
    LiveRestorers restorer(display_, property_, restorerMark_);
    const auto wanted = [&](int keycode) {
        return only.empty() || std::find(only.begin(), only.end(), keycode) != only.end();
    };
    std::vector<int> taken;
    for (LentEntry& e : entries) {
        if (e.keycode == 0 || e.SameOwner(self_) || !wanted(e.keycode) || !restorer(e)) continue;
        // Claims and bindings change owner alike, because Begin counts a binding only if the same
        // owner claimed its keycode.
        e.owner = self_.owner;
        e.token = self_.token;
        e.pid = self_.pid;
        if (e.IsClaim() && std::find(claimed_.begin(), claimed_.end(), e.keycode) == claimed_.end()) {
            claimed_.push_back(e.keycode);
            taken.push_back(e.keycode);
        }
    }
    if (!taken.empty()) Write(entries);
    return taken;
}

// Reads the record and not claimed_, so that a keycode which another typer has taken over in the
// meantime is no longer listed.
std::vector<int> LentKeycodeRecord::ClaimedKeycodes() const {
    std::vector<int> keycodes;
    for (const LentEntry& e : Read())
        if (e.IsClaim() && e.SameOwner(self_)) keycodes.push_back(e.keycode);
    return keycodes;
}

// Under a grab, as every look at the owners: a window listed by the tree
// and destroyed before its token is read would be an error that ends us.
std::vector<int> LentKeycodeRecord::KeycodesOfOthers() const {
    ServerGrab grab(display_);
    std::vector<int> keycodes;
    GoneOwners gone(display_, property_);
    for (const LentEntry& entry : Read())
        if (entry.IsClaim() && !entry.SameOwner(self_) && !gone(entry)) keycodes.push_back(entry.keycode);
    return keycodes;
}

// Needs an earlier claim on the keycode, without which a later Begin would ignore the entry. It
// should be recorded before the binding is made: a typer killed in between then leaves a harmless
// line, not a binding nobody knows of.
void LentKeycodeRecord::AddBinding(int keycode, KeySym lower, KeySym upper) {
    LentEntry entry = self_;
    entry.keycode = keycode;
    entry.lower = lower;
    entry.upper = upper;
    Append(entry);
}

// Removes this typer's claims and bindings but keeps its entry without a keycode, so it stays
// listed and can claim again. The keymap itself is left as it is.
void LentKeycodeRecord::DropBindings() {
    std::vector<LentEntry> entries = Read();
    std::erase_if(entries, [&](const LentEntry& e) { return e.SameOwner(self_) && e.keycode != 0; });
    Write(entries);
    claimed_.clear();
}

// Takes every entry of this typer out of the record, after which Enter may add it anew. The
// server's mapping is not changed, so bindings have to be given back first: once the entries are
// gone, no later Begin can find them.
void LentKeycodeRecord::End() {
    if (!entered_) return;
    entered_ = false;
    ServerGrab grab(display_);
    std::vector<LentEntry> entries = Read();
    std::erase_if(entries, [&](const LentEntry& e) { return e.SameOwner(self_); });
    Write(entries);
    claimed_.clear();
}

}  // namespace drev
