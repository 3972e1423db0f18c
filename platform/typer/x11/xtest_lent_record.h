// The record of spare keycodes that typers have bound, kept on the X
// server's root window so that it outlives them. A typer killed by SIGKILL
// (or a crash) cannot give its bindings back or let go of its keys; the
// next typer that opens the display does it for it.
//
// The root window's property _DREV_KEYBOARD_LENT_KEYCODES holds one line
// per entry, "OWNER TOKEN PID" for an open typer, "OWNER TOKEN PID KEYCODE"
// for a keycode it claimed while the keycode was empty, "OWNER TOKEN PID
// KEYCODE KEPT" for a key in use whose groups after its first KEPT it
// claimed while it had no more, and "OWNER TOKEN PID KEYCODE LOWER UPPER"
// for a binding it made on a claimed keycode
// (numbers in hexadecimal but the process id). OWNER is a window the typer
// creates, which the server destroys with the typer's connection; it
// carries TOKEN, so a later window with the same id is not taken for it. A
// typer is gone when its window is.
//
// A claim keeps typers that run at the same time off each other's
// keycodes: a typer claims an empty keycode, under a server grab, before
// it binds anything there, and only if no typer still running has claimed
// it. A typer that ends while clients may still read its last keys leaves
// its bindings to a restorer (xtest_binding_handover.h), whose window is
// marked; the next typer takes the restorer's keycodes over, bindings and
// all, rather than wait for them. Cleaning up after a typer that is gone empties only what it could
// have lent: a keycode it claimed, that is no modifier key, and that still
// carries exactly its binding (a key in use: its own groups and, after
// them, only their keysyms again and its bindings, which go). So a forged or stale record
// cannot empty a key of the layout.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace drev {

struct LentEntry {
    Window owner = 0;
    std::uint64_t token = 0;
    long pid = 0;           // for whoever reads the record
    int keycode = 0;        // 0: the typer itself
    KeySym lower = NoSymbol;  // NoSymbol: a claim
    KeySym upper = NoSymbol;
    int keptGroups = 0;       // a claim on a key in use: the groups it keeps

    bool IsClaim() const { return keycode != 0 && lower == NoSymbol; }
    bool IsBinding() const { return keycode != 0 && lower != NoSymbol; }
    bool SameOwner(const LentEntry& other) const { return owner == other.owner && token == other.token; }

    friend bool operator==(const LentEntry&, const LentEntry&) = default;
};

// One line per entry; lines that are not entries are skipped.
std::string FormatEntries(const std::vector<LentEntry>& entries);
std::vector<LentEntry> ParseEntries(std::string_view text);

// Holds the server for the lifetime of this object: no other client's
// request runs in between, so reading and writing back is one step.
class ServerGrab {
public:
    explicit ServerGrab(Display* display);
    ~ServerGrab();
    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;

private:
    Display* display_;
};

// The keycodes that the XTEST keyboard of this client's seat holds down.
std::vector<KeyCode> KeysHeldByXTest(Display* display);

// This typer's entries in the record.
class LentKeycodeRecord {
public:
    // Creates the owner window; nothing is entered yet.
    explicit LentKeycodeRecord(Display* display);
    // Destroys the owner window; End() first removes the entries.
    ~LentKeycodeRecord();
    LentKeycodeRecord(const LentKeycodeRecord&) = delete;
    LentKeycodeRecord& operator=(const LentKeycodeRecord&) = delete;

    // Cleans up after typers that are gone: releases the keys the XTEST
    // keyboard still holds and empties each keycode that still carries one
    // of their bindings (one that shows something else now is left alone).
    // Then enters this typer. Returns how many keycodes it gave back.
    int Begin();

    // Enters this typer again after End(); does nothing while it is entered.
    void Enter();

    // Claims an empty keycode for this typer's bindings (or, with
    // `keptGroups`, the further groups of a key in use that has no more
    // than those); false when it is not so or a typer still running has
    // claimed it. Cheap for a keycode this typer holds already.
    bool Claim(int keycode, int keptGroups = 0);
    // The groups a key this typer claims keeps for itself (0: a spare one).
    int KeptGroups(int keycode) const;
    // Enters a binding about to be made on a claimed keycode. A binding
    // that the record names but the keymap does not carry is left alone.
    void AddBinding(int keycode, KeySym lower, KeySym upper);
    // Marks this typer as the restorer of one that has ended: it only
    // waits to give its bindings back, and the next typer may take its
    // keycodes over with them.
    void MarkAsRestorer();
    // Takes over, as this typer's, every keycode that a restorer running
    // now holds (or those of them in `only`): its claims and bindings
    // become ours, and the restorer leaves the keycode alone. Returns the
    // keycodes.
    std::vector<int> TakeOverFromRestorers(const std::vector<int>& only = {});
    // The keycodes that restorers running now hold.
    std::vector<int> RestorersKeycodes() const;
    // The keycodes this typer claims now (a restorer's may have been
    // taken over).
    std::vector<int> ClaimedKeycodes() const;
    // The keycodes that other typers still running have claimed: their
    // bindings are not keys of the layout.
    std::vector<int> KeycodesOfOthers() const;
    // Removes this typer's bindings and claims; the caller holds a
    // ServerGrab and has emptied the keycodes.
    void DropBindings();
    // Removes every entry of this typer: nothing is lent, nothing is down.
    void End();

private:
    std::vector<LentEntry> Read() const;
    void Write(const std::vector<LentEntry>& entries) const;
    void Append(const LentEntry& entry) const;

    Display* display_;
    Atom property_;
    Atom restorerMark_;
    Window window_ = 0;
    LentEntry self_;
    bool entered_ = false;
    std::vector<int> claimed_;
};

}  // namespace drev
