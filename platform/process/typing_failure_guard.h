// A typing backend that fails while typing (the write to /dev/uinput
// refused, the Wayland compositor gone) throws. A long-running program
// types from its event loop, and an exception out of a Qt slot would end
// it by std::terminate. This guard stands between the program and its
// backend and turns such a failure into the program's end in good order:
//
//  - every registered holder lets go of its keys (the release guard), so
//    nothing stays down in another application;
//  - `failed` gets one line: what failed, why, and what to do;
//  - nothing more reaches the backend, so the program can quit its event
//    loop and destroy the backend as it always does.
//
// One guard serves every backend: the program wraps whichever it opened.
#pragma once

#include "engine/text/keystring.h"

#include <functional>
#include <string>

namespace drev {

class TypingFailureGuard final : public KeyActionSink {
public:
    using Failed = std::function<void(const std::string& line)>;

    // `typerName` as --typer takes it ("uinput", "wayland"). `notTyped`
    // gets the line of a key-string the backend could not type
    // (KeyStringNotTyped); the program goes on. Without it, that too ends
    // the program.
    TypingFailureGuard(KeyActionSink& backend, std::string typerName, Failed failed, Failed notTyped = {});

    void Perform(const KeyActions& actions) override;
    void WhileIdle() override;
    bool Lending() const override;

    bool HasFailed() const { return failed_; }

private:
    template <typename Call>
    void Guarded(Call&& call);
    void Fail(const std::string& why);

    KeyActionSink& backend_;
    std::string typerName_;
    Failed report_;
    Failed notTyped_;
    bool failed_ = false;
};

}  // namespace drev
