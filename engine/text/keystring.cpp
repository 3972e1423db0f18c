// The key-string reader: one pass from left to right that turns the
// notation into key actions, or refuses the whole key-string.
#include "engine/text/keystring.h"

#include "engine/text/cp1252.h"

#include <array>
#include <map>
#include <utility>

namespace drev {
namespace {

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
std::optional<NamedKey> FindNamedKey(std::u32string_view name) {
    for (const auto& [key, canonical] : NamedKeyNames) {
        if (canonical.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) {
            char32_t c = name[i];
            if (c >= U'a' && c <= U'z') c = c - U'a' + U'A';
            same = c == static_cast<char32_t>(canonical[i]);
        }
        if (same) return key;
    }
    return std::nullopt;
}

std::optional<Modifier> PrefixModifier(char32_t c) {
    for (const auto& [prefix, modifier] : ModifierPrefixes)
        if (c == static_cast<char32_t>(prefix)) return modifier;
    return std::nullopt;
}

struct Refusal {
    std::size_t index;  // 0-based, in characters
    std::string reason;
};

// A key-string as characters. Where the bytes hold no character, the text
// holds NoCharacter and `faults` says why: the reader refuses there unless
// it finds a fault further left. Bytes that are not UTF-8 stand for one
// character each.
constexpr char32_t NoCharacter = 0xFFFFFFFF;

struct DecodedText {
    std::u32string characters;
    std::map<std::size_t, std::string> faults;  // by character index

    void AddFault(std::string reason) {
        faults.emplace(characters.size(), std::move(reason));
        characters += NoCharacter;
    }
};

DecodedText FromCp1252(std::string_view bytes) {
    DecodedText decoded;
    decoded.characters.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto character = Cp1252ToUnicode(static_cast<unsigned char>(byte));
        if (character) {
            decoded.characters += *character;
            continue;
        }
        constexpr char Digits[] = "0123456789ABCDEF";
        const auto b = static_cast<unsigned char>(byte);
        decoded.AddFault(std::string("byte 0x") + Digits[b >> 4] + Digits[b & 0xF] +
                         " is not a Windows-1252 character");
    }
    return decoded;
}

DecodedText FromUtf8(std::string_view bytes) {
    DecodedText decoded;
    decoded.characters.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        if (const auto character = DecodeUtf8(bytes, at)) {
            decoded.characters += *character;
            continue;
        }
        decoded.AddFault("the text is not valid UTF-8: " + Utf8Fault(bytes, at));
        ++at;
    }
    return decoded;
}

std::string Utf8Text(std::u32string_view characters) {
    std::string text;
    for (const char32_t c : characters) AppendUtf8(text, c);
    return text;
}

class Reader {
public:
    explicit Reader(const DecodedText& decoded) : text_(decoded.characters), faults_(decoded.faults) {}

    // Reads the whole key-string; a refusal stops at the first fault.
    std::optional<Refusal> Read() {
        while (pos_ < text_.size()) {
            if (auto refusal = ReadNext()) return refusal;
        }
        if (!groups_.empty())
            return Refusal{groups_.back().openIndex,
                           "the group opened by \"(\" is never closed by \")\""};
        ApplyPending(std::nullopt);  // a trailing prefix taps its modifier
        return std::nullopt;
    }

    KeyActions TakeActions() { return std::move(actions_); }

private:
    // A group's modifiers that it pressed itself (not those already down).
    struct Group {
        std::size_t openIndex;
        std::vector<Modifier> pressed;
    };

    std::optional<Refusal> ReadNext() {
        const char32_t c = text_[pos_];
        if (c == NoCharacter) return Fault(pos_);
        if (auto modifier = PrefixModifier(c)) {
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
            ApplyPending(KeyAction{.kind = KeyAction::Kind::TypeChar, .character = c});
            return std::nullopt;
        }
    }

    Refusal Fault(std::size_t index) const { return Refusal{index, faults_.at(index)}; }

    std::optional<Refusal> Bare(char32_t c, std::string_view braced) {
        return Refusal{pos_, "a bare \"" + Utf8Text({&c, 1}) + "\" must be written " + std::string(braced)};
    }

    std::optional<Refusal> OpenGroup() {
        if (pending_.empty())
            return Refusal{pos_, "\"(\" must follow +, ^ or %; write {(} for the character"};
        groups_.push_back({pos_, PressPending()});
        ++pos_;
        return std::nullopt;
    }

    std::optional<Refusal> CloseGroup() {
        if (groups_.empty())
            return Refusal{pos_, "\")\" closes no group; write {)} for the character"};
        ApplyPending(std::nullopt);  // "^(a+)": the "+" taps Shift inside the group
        Release(groups_.back().pressed);
        groups_.pop_back();
        ++pos_;
        return std::nullopt;
    }

    // "{c}" is the character c (so "{}}" is "}"); otherwise "{NAME}".
    std::optional<Refusal> ReadBraced() {
        if (pos_ + 2 < text_.size() && text_[pos_ + 2] == U'}') {
            const char32_t c = text_[pos_ + 1];
            if (c == NoCharacter) return Fault(pos_ + 1);
            pos_ += 3;
            ApplyPending(KeyAction{.kind = KeyAction::Kind::TypeChar, .character = c});
            return std::nullopt;
        }
        const std::size_t close = text_.find(U'}', pos_ + 1);
        if (close == std::u32string_view::npos)
            return Refusal{pos_, "\"{\" has no \"}\" after it; write {{} for the character"};
        const std::u32string_view name = text_.substr(pos_ + 1, close - pos_ - 1);
        if (const std::size_t bad = name.find(NoCharacter); bad != std::u32string_view::npos)
            return Fault(pos_ + 1 + bad);
        const auto key = FindNamedKey(name);
        if (!key) return Refusal{pos_, "unknown key name \"{" + Utf8Text(name) + "}\""};
        pos_ = close + 1;
        ApplyPending(KeyAction{.kind = KeyAction::Kind::PressKey, .key = *key});
        return std::nullopt;
    }

    // The waiting prefixes hold over one item, or over nothing (a tap).
    void ApplyPending(std::optional<KeyAction> item) {
        if (pending_.empty()) {
            if (item) actions_.push_back(*item);
            return;
        }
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
            if (down) continue;
            down = true;
            pressed.push_back(modifier);
            actions_.push_back({.kind = KeyAction::Kind::ModifierDown, .modifier = modifier});
        }
        pending_.clear();
        return pressed;
    }

    void Release(const std::vector<Modifier>& pressed) {
        for (auto it = pressed.rbegin(); it != pressed.rend(); ++it) {
            down_[static_cast<std::size_t>(*it)] = false;
            actions_.push_back({.kind = KeyAction::Kind::ModifierUp, .modifier = *it});
        }
    }

    std::u32string_view text_;
    const std::map<std::size_t, std::string>& faults_;
    std::size_t pos_ = 0;
    KeyActions actions_;
    std::vector<Modifier> pending_;  // prefixes waiting for their item
    std::vector<Group> groups_;      // open groups, innermost last
    std::array<bool, 3> down_{};     // Shift, Ctrl, Alt
};

ReadResult Read(const DecodedText& decoded) {
    Reader reader(decoded);
    if (auto refusal = reader.Read())
        return {{}, KeyStringError{refusal->index + 1, std::move(refusal->reason)}};
    return {reader.TakeActions(), std::nullopt};
}

}  // namespace

ReadResult ReadKeyString(std::string_view cp1252) { return Read(FromCp1252(cp1252)); }

ReadResult ReadUnicodeKeyString(std::string_view utf8) { return Read(FromUtf8(utf8)); }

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

void KeyStringTyper::TypeKeyString(const Cp1252String& keyString) { Perform(ReadKeyString(keyString)); }

void KeyStringTyper::TypeUnicodeKeyString(std::string_view utf8) { Perform(ReadUnicodeKeyString(utf8)); }

void KeyStringTyper::Perform(const ReadResult& read) {
    if (!read.ok() || read.actions.empty()) return;
    sink_.Perform(read.actions);
}

// A typer of the engine's key-strings only (a recorder): what Windows-1252
// can hold goes the engine's way; anything else is refused whole.
void KeyTyper::TypeUnicodeKeyString(std::string_view utf8) {
    if (std::optional<std::string> cp1252 = Utf8ToCp1252(utf8)) TypeKeyString(*cp1252);
}

bool IsControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

bool IsControlTypedAsKey(char32_t c) {
    return c == U'\t' || c == U'\n' || c == U'\r' || c == U'\b' || c == 0x1B || c == 0x7F;
}

}  // namespace drev
