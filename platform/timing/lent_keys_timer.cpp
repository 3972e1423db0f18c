/*
 * Forwards typing and starts the timer only on the first loan; running_ keeps later typings from
 * restarting the period and so putting off the next WhileIdle.
 */
#include "platform/timing/lent_keys_timer.h"

namespace drev {

LentKeysTimer::LentKeysTimer(KeyActionSink& typer, TickTimer& timer) : typer_(typer), timer_(timer) {}

void LentKeysTimer::Perform(const KeyActions& actions) {
    typer_.Perform(actions);
    if (!running_ && typer_.Lending()) {
        running_ = true;
        timer_.Start(PeriodMs);
    }
}

void LentKeysTimer::TimerFired() {
    typer_.WhileIdle();
    if (running_ && !typer_.Lending()) {
        running_ = false;
        timer_.Stop();
    }
}

}  // namespace drev
