#include "platform/process/typing_failure_guard.h"

#include "platform/process/key_release_guard.h"

#include <exception>
#include <utility>

namespace drev {

TypingFailureGuard::TypingFailureGuard(KeyActionSink& backend, std::string typerName, Failed failed,
                                       Failed notTyped)
    : backend_(backend), typerName_(std::move(typerName)), report_(std::move(failed)), notTyped_(std::move(notTyped)) {}

void TypingFailureGuard::Perform(const KeyActions& actions) {
    Guarded([&] { backend_.Perform(actions); });
}

void TypingFailureGuard::WhileIdle() {
    Guarded([&] { backend_.WhileIdle(); });
}

// A failed backend may be in any state: it lends nothing that the program
// should still give back through it.
bool TypingFailureGuard::Lending() const { return !failed_ && backend_.Lending(); }

template <typename Call>
void TypingFailureGuard::Guarded(Call&& call) {
    if (failed_) return;
    try {
        call();
    } catch (const KeyStringNotTyped& notTyped) {
        // The backend let go of what it held for that key-string (the
        // release guard) and still types the next one.
        if (!notTyped_) Fail(notTyped.what());
        else notTyped_("typing through " + typerName_ + ": " + notTyped.what());
    } catch (const std::exception& failure) {
        Fail(failure.what());
    } catch (...) {
        Fail("an unknown error");
    }
}

void TypingFailureGuard::Fail(const std::string& why) {
    failed_ = true;
    ReleaseAllHeldKeys();
    if (report_)
        report_("typing through " + typerName_ + " failed: " + why +
                "; every held key is released and the program ends; start it again");
}

}  // namespace drev
