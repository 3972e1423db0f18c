#include "uinput_typer.h"

#include "cp1252.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

namespace drev {
namespace {

constexpr std::array<std::pair<NamedKey, int>, 35> NamedKeyCodes = {{
    {NamedKey::BS, KEY_BACKSPACE}, {NamedKey::TAB, KEY_TAB},     {NamedKey::ENTER, KEY_ENTER},
    {NamedKey::ESC, KEY_ESC},      {NamedKey::INSERT, KEY_INSERT}, {NamedKey::DEL, KEY_DELETE},
    {NamedKey::HOME, KEY_HOME},    {NamedKey::END, KEY_END},     {NamedKey::PGUP, KEY_PAGEUP},
    {NamedKey::PGDN, KEY_PAGEDOWN}, {NamedKey::LEFT, KEY_LEFT},  {NamedKey::UP, KEY_UP},
    {NamedKey::RIGHT, KEY_RIGHT},  {NamedKey::DOWN, KEY_DOWN},   {NamedKey::F1, KEY_F1},
    {NamedKey::F2, KEY_F2},        {NamedKey::F3, KEY_F3},       {NamedKey::F4, KEY_F4},
    {NamedKey::F5, KEY_F5},        {NamedKey::F6, KEY_F6},       {NamedKey::F7, KEY_F7},
    {NamedKey::F8, KEY_F8},        {NamedKey::F9, KEY_F9},       {NamedKey::F10, KEY_F10},
    {NamedKey::F11, KEY_F11},      {NamedKey::F12, KEY_F12},     {NamedKey::F13, KEY_F13},
    {NamedKey::F14, KEY_F14},      {NamedKey::F15, KEY_F15},     {NamedKey::F16, KEY_F16},
    {NamedKey::HELP, KEY_HELP},    {NamedKey::NUMLOCK, KEY_NUMLOCK},
    {NamedKey::SCROLLLOCK, KEY_SCROLLLOCK}, {NamedKey::PRTSC, KEY_SYSRQ},
    {NamedKey::CLEAR, KEY_CLEAR},
}};

constexpr std::array<int, 3> ModifierCodes = {KEY_LEFTSHIFT, KEY_LEFTCTRL, KEY_LEFTALT};

int NamedKeyCode(NamedKey key) {
    for (const auto& [named, code] : NamedKeyCodes)
        if (named == key) return code;
    return 0;
}

std::string Environment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

UinputTyper::Options UinputTyper::OptionsFromEnvironment() {
    Options options;
    options.layout = Environment("XKB_DEFAULT_LAYOUT", "us");
    options.variant = Environment("XKB_DEFAULT_VARIANT", "");
    return options;
}

std::unique_ptr<UinputTyper> UinputTyper::Open(std::string& error) {
    std::unique_ptr<UinputDevice> device = OpenUinputDevice(UinputPath, error);
    if (!device) return nullptr;
    return Open(std::move(device), OptionsFromEnvironment(), error);
}

std::unique_ptr<UinputTyper> UinputTyper::Open(std::unique_ptr<UinputDevice> device,
                                               const Options& options, std::string& error) {
    std::optional<LayoutCharacterMap> map =
        LayoutCharacterMap::Load(options.layout, options.variant, error);
    if (!map) return nullptr;
    std::unique_ptr<UinputTyper> typer(new UinputTyper(std::move(device), std::move(*map), options));
    if (!typer->CreateDevice(error)) return nullptr;
    return typer;
}

UinputTyper::UinputTyper(std::unique_ptr<UinputDevice> device, LayoutCharacterMap map,
                         Options options)
    : device_(std::move(device)), map_(std::move(map)), options_(std::move(options)) {}

bool UinputTyper::CreateDevice(std::string& error) {
    // Announce exactly the keys this keyboard can send, nothing more (a
    // power key, say, would make the desktop treat it as a power button).
    std::set<int> keys(ModifierCodes.begin(), ModifierCodes.end());
    for (const auto& [named, code] : NamedKeyCodes) keys.insert(code);
    for (int code : map_.UsedKeys()) keys.insert(code);

    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    setup.id.version = 1;
    std::snprintf(setup.name, sizeof setup.name, "%s", DeviceName);

    int failure = device_->SetEventBit(EV_KEY);
    for (auto it = keys.begin(); failure == 0 && it != keys.end(); ++it) failure = device_->SetKeyBit(*it);
    if (failure == 0) failure = device_->Setup(setup);
    if (failure == 0) failure = device_->Create();
    if (failure != 0) {
        error = "cannot set up the virtual keyboard on " + std::string(UinputPath) + ": " +
                std::strerror(failure) + "; is this the kernel's uinput device ('sudo modprobe uinput')?";
        return false;
    }
    created_ = true;
    std::this_thread::sleep_for(options_.settleAfterCreate);
    return true;
}

UinputTyper::~UinputTyper() {
    ReleaseHeldKeys();
    if (!created_) return;
    if (typed_) std::this_thread::sleep_for(options_.drainBeforeDestroy);
    device_->Destroy();
}

void UinputTyper::Perform(const KeyActions& actions) {
    typed_ = true;
    PerformGuarded(*this, actions, [this](const KeyAction& action) { Do(action); });
    ReleaseHeldKeys();  // a list that is not a whole key-string leaves nothing down either
}

void UinputTyper::Do(const KeyAction& action) {
    const auto modifier = static_cast<std::size_t>(action.modifier);
    switch (action.kind) {
    case KeyAction::Kind::ModifierDown:
        Press(ModifierCodes[modifier]);
        keyStringModifiers_[modifier] = true;
        break;
    case KeyAction::Kind::ModifierUp:
        Release(ModifierCodes[modifier]);
        keyStringModifiers_[modifier] = false;
        break;
    case KeyAction::Kind::PressKey: Tap(NamedKeyCode(action.key)); break;
    case KeyAction::Kind::TypeChar:
        TypeCharacter(Cp1252ToUnicode(action.character).value_or(0xFFFD));
        break;
    }
}

void UinputTyper::TypeCharacter(char32_t codePoint) {
    if (const auto stroke = map_.Find(codePoint)) TypeStroke(*stroke);
    else TypeAsUnicodeInput(codePoint);
}

// Shift held by the key-string already gives the second level.
void UinputTyper::TypeStroke(const KeyStroke& stroke) {
    const bool addShift = stroke.shift && !keyStringModifiers_[0];
    if (addShift) Press(KEY_LEFTSHIFT);
    if (stroke.levelThree) Press(map_.levelThreeKey());
    Tap(stroke.evdevCode);
    if (stroke.levelThree) Release(map_.levelThreeKey());
    if (addShift) Release(KEY_LEFTSHIFT);
}

int UinputTyper::KeyFor(char32_t character, int fallback) const {
    const auto stroke = map_.Find(character);
    return stroke && !stroke->shift && !stroke->levelThree ? stroke->evdevCode : fallback;
}

void UinputTyper::TypeAsUnicodeInput(char32_t codePoint) {
    // Ctrl and Shift that the key-string holds already stay as they are.
    const bool addCtrl = !keyStringModifiers_[1];
    const bool addShift = !keyStringModifiers_[0];
    if (addCtrl) Press(KEY_LEFTCTRL);
    if (addShift) Press(KEY_LEFTSHIFT);
    Tap(KeyFor(U'u', KEY_U));
    if (addShift) Release(KEY_LEFTSHIFT);
    if (addCtrl) Release(KEY_LEFTCTRL);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(codePoint));
    for (const char* digit = hex; *digit != '\0'; ++digit)
        if (const auto stroke = map_.Find(static_cast<char32_t>(*digit))) TypeStroke(*stroke);
    Tap(KeyFor(U' ', KEY_SPACE));
}

void UinputTyper::Press(int code) {
    if (const int failure = Send(code, 1); failure != 0)
        throw std::runtime_error("cannot write to " + std::string(UinputPath) + ": " +
                                 std::strerror(failure));
    held_.push_back(code);
}

void UinputTyper::Release(int code) {
    const auto it = std::find(held_.rbegin(), held_.rend(), code);
    if (it != held_.rend()) held_.erase(std::next(it).base());
    if (const int failure = Send(code, 0); failure != 0)
        throw std::runtime_error("cannot write to " + std::string(UinputPath) + ": " +
                                 std::strerror(failure));
}

void UinputTyper::Tap(int code) {
    Press(code);
    Release(code);
}

// One key event and the report that ends its frame.
int UinputTyper::Send(int code, int value) {
    input_event events[2]{};
    events[0].type = EV_KEY;
    events[0].code = static_cast<__u16>(code);
    events[0].value = value;
    events[1].type = EV_SYN;
    events[1].code = SYN_REPORT;
    return device_->Write(events, 2);
}

void UinputTyper::ReleaseHeldKeys() noexcept {
    while (!held_.empty()) {
        const int code = held_.back();
        held_.pop_back();
        Send(code, 0);  // nothing more can be done if the device is gone
    }
    keyStringModifiers_ = {};
}

}  // namespace drev
