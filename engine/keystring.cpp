// The key-string reader: one pass from left to right that turns the
// notation into key actions, or refuses the whole key-string.
#include "keystring.h"

#include "cp1252.h"

#include <array>
#include <utility>

namespace drev {
namespace {

// The table serves both directions: FindNamedKey searches it by name and NamedKeyName by key.
// Names must be in capitals, because FindNamedKey raises just the typed letters. The size must
// match the 35 entries: a spare slot would hold BS with an empty name, and "{}" would then read as
// that key.
constexpr std::array<std::pair<NamedKey, std::string_view>, 35> NamedKeyNames = {{
    {NamedKey::BS, "BS"},         {NamedKey::TAB, "TAB"},     {NamedKey::ENTER, "ENTER"},
    {NamedKey::ESC, "ESC"},       {NamedKey::INSERT, "INSERT"}, {NamedKey::DEL, "DEL"},
    {NamedKey::HOME, "HOME"},     {NamedKey::END, "END"},     {NamedKey::PGUP, "PGUP"},
    {NamedKey::PGDN, "PGDN"},     {NamedKey::LEFT, "LEFT"},   {NamedKey::UP, "UP"},
    {NamedKey::RIGHT, "RIGHT"},   {NamedKey::DOWN, "DOWN"},   {NamedKey::F1, "F1"},
    {NamedKey::F2, "F2"},         {NamedKey::F3, "F3"},       {NamedKey::F4, "F4"},
    {NamedKey::F5, "F5"},         {NamedKey::F6, "F6"},       {NamedKey::F7, "F7"},
    {NamedKey::F8, "F8"},         {NamedKey::F9, "F9"},       {NamedKey::F10, "F10"},
    {NamedKey::F11, "F11"},       {NamedKey::F12, "F12"},     {NamedKey::F13, "F13"},
    {NamedKey::F14, "F14"},       {NamedKey::F15, "F15"},     {NamedKey::F16, "F16"},
    {NamedKey::HELP, "HELP"},     {NamedKey::NUMLOCK, "NUMLOCK"},
    {NamedKey::SCROLLLOCK, "SCROLLLOCK"}, {NamedKey::PRTSC, "PRTSC"},
    {NamedKey::CLEAR, "CLEAR"},
}};

constexpr std::array<std::pair<char, Modifier>, 3> ModifierPrefixes = {{
    {'+', Modifier::Shift}, {'^', Modifier::Ctrl}, {'%', Modifier::Alt},
}};

// Key names are matched without regard to case: "{enter}" is "{ENTER}".
std::optional<NamedKey> FindNamedKey(std::string_view name) {
    for (const auto& [key, canonical] : NamedKeyNames) {
        if (canonical.size() != name.size()) continue;
        bool same = true;
        // The length test above keeps canonical[i] in range. Only ASCII letters are raised,
        // whatever the locale, so "f10" compares as "F10" and the digits pass unchanged.
        for (std::size_t i = 0; i < name.size() && same; ++i) {
            char c = name[i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            same = c == canonical[i];
        }
        if (same) return key;
    }
    return std::nullopt;
}

std::optional<Modifier> PrefixModifier(char c) {
    for (const auto& [prefix, modifier] : ModifierPrefixes)
        if (c == prefix) return modifier;
    return std::nullopt;
}

// The cast matters where char is signed: byte 0x81 would otherwise arrive as a negative number.
bool IsUndefinedByte(char c) {
    return !Cp1252ToUnicode(static_cast<unsigned char>(c)).has_value();
}

// Splits the byte into its high and low four bits: 0x8D gives digits 8 and 13, so "0x8D". The
// unsigned cast keeps both indexes within 0 to 15.
std::string HexByte(char c) {
    constexpr char Digits[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    return {'0', 'x', Digits[byte >> 4], Digits[byte & 0xF]};
}

struct Refusal {
    std::size_t index;  // 0-based
    std::string reason;
};

// Holds the state of one reading, so one Reader serves one key-string. It keeps a view of the
// text, which must outlive it. Prefixes wait in pending_ until an item, a group, a ")" or the end
// of the text settles what they act on.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // Reads the whole key-string; a refusal stops at the first fault.
    std::optional<Refusal> Read() {
        while (pos_ < text_.size()) {
            // ReadNext either moves pos_ forward or refuses, so the loop ends.
            if (auto refusal = ReadNext()) return refusal;
        }
        // Reports the innermost open group: "+(^(a" is refused at index 3, the second "(".
        if (!groups_.empty())
            return Refusal{groups_.back().openIndex,
                           "the group opened by \"(\" is never closed by \")\""};
        ApplyPending(std::nullopt);  // a trailing prefix taps its modifier
        return std::nullopt;
    }

    // Call it once, after Read has returned no refusal. After a refusal actions_ may still hold
    // what was read before the fault.
    KeyActions TakeActions() { return std::move(actions_); }

private:
    // A group's modifiers that it pressed itself (not those already down).
    struct Group {
        std::size_t openIndex;
        std::vector<Modifier> pressed;
    };

    std::optional<Refusal> ReadNext() {
        const char c = text_[pos_];
        if (IsUndefinedByte(c))
            return Refusal{pos_, "byte " + HexByte(c) + " is not a Windows-1252 character"};
        if (auto modifier = PrefixModifier(c)) {
            // Nothing is pressed yet, since the next character decides whether this prefix covers
            // an item or a group, or is a tap.
            pending_.push_back(*modifier);
            ++pos_;
            return std::nullopt;
        }
        switch (c) {
        case '(': return OpenGroup();
        case ')': return CloseGroup();
        case '{': return ReadBraced();
        case '}': return Bare(c, "{}}");
        case '[': return Bare(c, "{[}");
        case ']': return Bare(c, "{]}");
        case '~': return Bare(c, "{~}");
        default:
            ++pos_;
            ApplyPending(KeyAction{.kind = KeyAction::Kind::TypeChar,
                                   .character = static_cast<unsigned char>(c)});
            return std::nullopt;
        }
    }

    std::optional<Refusal> Bare(char c, std::string_view braced) {
        return Refusal{pos_, "a bare \"" + std::string(1, c) + "\" must be written " +
                                 std::string(braced)};
    }

    std::optional<Refusal> OpenGroup() {
        if (pending_.empty())
            return Refusal{pos_, "\"(\" must follow +, ^ or %; write {(} for the character"};
        // PressPending empties pending_, so the group's prefixes are not applied again to its
        // first item. The index is stored before pos_ moves on, so it points at the "(".
        groups_.push_back({pos_, PressPending()});
        ++pos_;
        return std::nullopt;
    }

    std::optional<Refusal> CloseGroup() {
        if (groups_.empty())
            return Refusal{pos_, "\")\" closes no group; write {)} for the character"};
        ApplyPending(std::nullopt);  // "^(a+)": the "+" taps Shift inside the group
        // Must follow the tap above, or the tap would happen with the group's modifiers already
        // up. A modifier held by an outer group is not in this list and stays down.
        Release(groups_.back().pressed);
        groups_.pop_back();
        ++pos_;
        return std::nullopt;
    }

    // "{c}" is the character c (so "{}}" is "}"); otherwise "{NAME}".
    std::optional<Refusal> ReadBraced() {
        // This test comes before the search for "}", which in "{}}" would stop at the first brace
        // and find an empty name. It also lets "{+}" type a plus instead of starting a prefix.
        if (pos_ + 2 < text_.size() && text_[pos_ + 2] == '}') {
            const char c = text_[pos_ + 1];
            if (IsUndefinedByte(c))
                return Refusal{pos_ + 1, "byte " + HexByte(c) + " is not a Windows-1252 character"};
            pos_ += 3;
            ApplyPending(KeyAction{.kind = KeyAction::Kind::TypeChar,
                                   .character = static_cast<unsigned char>(c)});
            return std::nullopt;
        }
        // For "{}" the search stops at once, the name is empty, and the lookup below refuses it as
        // unknown.
        const std::size_t close = text_.find('}', pos_ + 1);
        if (close == std::string_view::npos)
            return Refusal{pos_, "\"{\" has no \"}\" after it; write {{} for the character"};
        const std::string_view name = text_.substr(pos_ + 1, close - pos_ - 1);
        // Checked before the lookup so that the refusal points at the bad byte itself, and so that
        // the unknown-name reason quotes defined characters.
        for (std::size_t i = 0; i < name.size(); ++i)
            if (IsUndefinedByte(name[i]))
                return Refusal{pos_ + 1 + i,
                               "byte " + HexByte(name[i]) + " is not a Windows-1252 character"};
        const auto key = FindNamedKey(name);
        if (!key) return Refusal{pos_, "unknown key name \"{" + std::string(name) + "}\""};
        pos_ = close + 1;
        ApplyPending(KeyAction{.kind = KeyAction::Kind::PressKey, .key = *key});
        return std::nullopt;
    }

    // The waiting prefixes hold over one item, or over nothing (a tap).
    void ApplyPending(std::optional<KeyAction> item) {
        // With no prefix waiting and no item this does nothing, so Read and CloseGroup can call it
        // without checking first.
        if (pending_.empty()) {
            if (item) actions_.push_back(*item);
            return;
        }
        // The local list, not pending_, says what to release: PressPending has emptied pending_
        // and left out modifiers that an enclosing group holds.
        const std::vector<Modifier> pressed = PressPending();
        if (item) actions_.push_back(*item);
        Release(pressed);
    }

    // Presses the waiting prefixes in the order written. A modifier that is
    // already down stays down and is not pressed a second time.
    std::vector<Modifier> PressPending() {
        std::vector<Modifier> pressed;
        for (Modifier modifier : pending_) {
            bool& down = down_[static_cast<std::size_t>(modifier)];
            // Also covers a doubled prefix: "++a" waits as two Shifts, the second is skipped here,
            // and Shift goes down and up once.
            if (down) continue;
            down = true;
            pressed.push_back(modifier);
            actions_.push_back({.kind = KeyAction::Kind::ModifierDown, .modifier = modifier});
        }
        pending_.clear();
        return pressed;
    }

    // Expects a list made by PressPending. Clearing the down_ flag lets a later prefix press the
    // same modifier again.
    void Release(const std::vector<Modifier>& pressed) {
        for (auto it = pressed.rbegin(); it != pressed.rend(); ++it) {
            down_[static_cast<std::size_t>(*it)] = false;
            actions_.push_back({.kind = KeyAction::Kind::ModifierUp, .modifier = *it});
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    KeyActions actions_;
    std::vector<Modifier> pending_;  // prefixes waiting for their item
    std::vector<Group> groups_;      // open groups, innermost last
    // Indexed by the value of Modifier, so the size must grow with that enum.
    std::array<bool, 3> down_{};     // Shift, Ctrl, Alt
};

}  // namespace

// Turns the reader's 0-based index into the 1-based position: "a)" fails at index 1 and is
// reported at position 2. The "a" already read is dropped with the Reader, and the result carries
// an empty action list.
ReadResult ReadKeyString(std::string_view keyString) {
    Reader reader(keyString);
    if (auto refusal = reader.Read())
        return {{}, KeyStringError{refusal->index + 1, std::move(refusal->reason)}};
    return {reader.TakeActions(), std::nullopt};
}

// The view points at a string literal, so it stays valid for the whole run. A key that is not in
// the table gives an empty view.
std::string_view NamedKeyName(NamedKey key) {
    for (const auto& [named, name] : NamedKeyNames)
        if (named == key) return name;
    return {};
}

std::string_view ModifierName(Modifier modifier) {
    switch (modifier) {
    case Modifier::Shift: return "Shift";
    case Modifier::Ctrl: return "Ctrl";
    case Modifier::Alt: return "Alt";
    }
    return {};
}

// Reads the whole key-string before the sink sees any of it, so a fault near the end cannot leave
// half of it typed. An empty key-string does not reach the sink either.
void KeyStringTyper::TypeKeyString(const Cp1252String& keyString) {
    ReadResult read = ReadKeyString(keyString);
    if (!read.ok() || read.actions.empty()) return;
    sink_.Perform(read.actions);
}

}  // namespace drev
