// Types KEYSTRING (UTF-8) with the wayland backend on the compositor of
// WAYLAND_DISPLAY and stops in the middle, keys down, after the Nth key
// press: says "holding" on standard output and waits for a signal. Then it
// goes on as any program of this project does: at the next point between
// two key events every key goes up and the process ends by the signal.
//
//   wayland_hold_helper KEYSTRING N
#include "engine/text/cp1252.h"
#include "engine/text/keystring.h"
#include "platform/typer/wayland/wayland_typer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// The compositor's keyboard, with a stop after the Nth key press.
class StoppingKeyboard final : public drev::VirtualKeyboard {
public:
    StoppingKeyboard(std::unique_ptr<drev::VirtualKeyboard> keyboard, int stopAfter)
        : keyboard_(std::move(keyboard)), stopAfter_(stopAfter) {}

    void SendKeymap(const std::string& text) override { keyboard_->SendKeymap(text); }
    void SendModifiers(std::uint32_t depressed, std::uint32_t group) override {
        keyboard_->SendModifiers(depressed, group);
    }
    void Flush() override { keyboard_->Flush(); }
    void Sync() override { keyboard_->Sync(); }
    void ReadEvents() override { keyboard_->ReadEvents(); }
    bool SeatHadKeyboard() const override { return keyboard_->SeatHadKeyboard(); }
    std::optional<std::vector<drev::ClientBuffer>> ClientBuffers() override { return keyboard_->ClientBuffers(); }

    void SendKey(std::uint32_t key, bool pressed) override {
        keyboard_->SendKey(key, pressed);
        if (pressed && ++presses_ == stopAfter_) WaitForASignal();
    }

private:
    void WaitForASignal() {
        keyboard_->Sync();  // the keys are down in the application
        sigset_t termination, before;
        sigemptyset(&termination);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&termination, signal);
        sigprocmask(SIG_BLOCK, &termination, &before);  // none slips in before the wait
        std::printf("holding\n");
        std::fflush(stdout);
        sigset_t waiting = before;
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigdelset(&waiting, signal);
        sigsuspend(&waiting);  // returns once the handler has noted the signal
        sigprocmask(SIG_SETMASK, &before, nullptr);
    }

    std::unique_ptr<drev::VirtualKeyboard> keyboard_;
    int stopAfter_;
    int presses_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wayland_hold_helper KEYSTRING N\n");
        return 2;
    }
    const auto keyString = drev::Utf8ToCp1252(argv[1]);
    if (!keyString) return 2;
    std::string error;
    auto keyboard = drev::OpenWaylandVirtualKeyboard(error);
    if (!keyboard) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto typer = drev::WaylandTyper::Open(std::make_unique<StoppingKeyboard>(std::move(keyboard), std::atoi(argv[2])),
                                          {}, error);
    if (!typer) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    drev::KeyStringTyper(*typer).TypeKeyString(*keyString);
    return 3;  // not reached when a signal came
}
