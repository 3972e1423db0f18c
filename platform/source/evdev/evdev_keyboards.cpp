/*
 * Sets up keyboard capture in dependency order: the layout, then the physical keyboards, then the
 * virtual keyboard, whose keys come from the first two. The typer and the source's callbacks write
 * to that one device. A step that fails returns an empty result, and destroying the local owners
 * undoes the steps before it.
 */
#include "platform/source/evdev/evdev_keyboards.h"

namespace drev {

UinputKeyboardSetup PassThroughSetup(const std::vector<int>& keysTaken, const UinputLayout& layout) {
    UinputKeyboardSetup setup = UinputKeyboardSetup::Standard();
    setup.AddKeys(layout.Keys());
    setup.AddKeys(keysTaken);
    setup.miscCodes = {MSC_SCAN};
    setup.ledCodes = {LED_NUML, LED_CAPSL, LED_SCROLLL, LED_COMPOSE, LED_KANA};
    return setup;
}

TakenKeyboards TakeKeyboards(SimulatedKeyboardPort& wiring, ToggleKey toggle, EvdevSyscalls& syscalls,
                             std::unique_ptr<UinputDevice> uinput, const UinputTyper::Options& options,
                             std::string& error) {
    std::optional<UinputLayout> layout = UinputLayout::Load(options.keyboard, options.composeLocale, error);
    if (!layout) return {};
    EvdevSourceSettings settings;
    settings.use = EvdevUse::Keyboard;
    settings.toggleKey = toggle;
    settings.modifiers = ModifierKeys::FromKeymap(layout->Keymap());
    TakenKeyboards taken;
    taken.source = EvdevChordSource::Open(settings, syscalls, wiring, error);
    if (!taken.source) return {};
    // Has to follow Open, since KeysTaken() is known only once the keyboards are taken.
    std::shared_ptr<UinputKeyboard> keyboard = UinputKeyboard::Create(
        std::move(uinput), PassThroughSetup(taken.source->KeysTaken(), *layout), options.device, error);
    if (!keyboard) return {};
    // The layout is moved away here, so its keymap and keys must have been read before.
    taken.typer = UinputTyper::OnKeyboard(keyboard, std::move(*layout), options.skipUntypable, error);
    if (!taken.typer) return {};
    // The callbacks hold shared_ptr copies, so the virtual keyboard lives as long as the source
    // can write to it.
    taken.source->PassThrough(
        [keyboard](const input_event* events, std::size_t count) { return keyboard->Write(events, count); });
    taken.source->FollowLights(keyboard->FeedbackFd(), [keyboard](input_event* events, int capacity) {
        return keyboard->ReadFeedback(events, capacity);
    });
    return taken;
}

}  // namespace drev
