// Gives a typer the chance to hand back what it borrowed for typing (the
// X11 typer's spare keycodes) once typing has paused: it calls the typer's
// WhileIdle every second while the typer lends something, and sleeps
// while nothing is lent. Sits between the engine's key-string typer and
// the typing backend, so it sees every typing that may lend.
#pragma once

#include "engine/text/keystring.h"
#include "platform/timing/tick_timer.h"

namespace drev {

class LentKeysTimer final : public KeyActionSink {
public:
    static constexpr int PeriodMs = 1000;

    LentKeysTimer(KeyActionSink& typer, TickTimer& timer);

    void Perform(const KeyActions& actions) override;
    bool Lending() const override { return typer_.Lending(); }
    void WhileIdle() override { typer_.WhileIdle(); }

    void TimerFired();  // the timer's every firing

private:
    KeyActionSink& typer_;
    TickTimer& timer_;
    bool running_ = false;
};

}  // namespace drev
