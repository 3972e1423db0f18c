// Made-up keyboard settings of a session: environment, files, GNOME's
// input sources, localed and the console's keymap, each present or not.
#pragma once

#include "platform/typer/layout/session_keyboard.h"

#include <map>

namespace drev::testing {

// Each answer is read from a public field at the moment of the call, so changing a field between
// two calls changes the next answer. With the defaults, no variable is set, no file exists and no
// service answers.
struct FakeKeyboardSettings final : KeyboardSettings {
    // The arguments go by position, so an absent one before the last given is passed as {}, an
    // empty map or an empty optional. The fields below the first five have no argument and are set
    // after construction.
    FakeKeyboardSettings(std::map<std::string, std::string> variables = {},
                         std::map<std::string, std::string> fileTexts = {},
                         std::optional<GnomeInputSources> gnomeSources = {},
                         std::optional<LocaledKeyboard> localedKeyboard = {},
                         std::optional<CompositorKeymap> compositorKeymap = {})
        : environment(std::move(variables)), files(std::move(fileTexts)), gnome(std::move(gnomeSources)),
          localed(std::move(localedKeyboard)), compositor(std::move(compositorKeymap)) {}

    std::map<std::string, std::string> environment;
    std::map<std::string, std::string> files;
    std::optional<GnomeInputSources> gnome;
    std::optional<LocaledKeyboard> localed;
    std::optional<CompositorKeymap> compositor;

    std::string Environment(const char* name) const override {
        // An unset variable reads as an empty string, the same as one set to nothing.
        const auto found = environment.find(name);
        return found == environment.end() ? "" : found->second;
    }
    std::optional<std::string> ReadFile(const std::string& path) const override {
        const auto found = files.find(path);
        // Unlike a variable, a missing file (nullopt) can be told from an empty one (an empty
        // string).
        if (found == files.end()) return std::nullopt;
        return found->second;
    }
    std::optional<GnomeInputSources> GnomeInputSettings() const override { return gnome; }
    std::optional<LocaledKeyboard> Localed() const override { return localed; }
    std::optional<CompositorKeymap> Compositor() const override { return compositor; }
    bool IbusOnSessionBus() const override { return ibusOnBus; }
    bool DisplayServerAnswers() const override { return displayServer; }
    std::optional<std::size_t> KdeCurrentLayout() const override { return kdeCurrent; }
    std::shared_ptr<LayoutWatch> WatchGnome() const override { return gnomeWatch; }
    std::shared_ptr<LayoutWatch> WatchKde() const override { return kdeWatch; }
    bool ibusOnBus = false;
    std::optional<ConsoleKeymap> ConsoleKeys() const override { return console; }
    std::optional<ConsoleKeymap> console;  // the kernel's keymap of the console
    bool displayServer = false;
    std::optional<std::size_t> kdeCurrent;
    // Null unless a test sets them. Callers share the watch object with the test, which can keep
    // acting on it.
    std::shared_ptr<LayoutWatch> gnomeWatch, kdeWatch;
};

}  // namespace drev::testing
