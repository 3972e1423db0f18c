#include "qt_session_pause.h"

namespace drev {

std::unique_ptr<QtSessionPause> QtSessionPause::Start(ChordKeySource& source,
                                                      std::function<void(const std::string& line)> say,
                                                      std::string& whyNot) {
    std::unique_ptr<LoginSessionWatch> watch = LoginSessionWatch::Start(whyNot);
    if (!watch) return nullptr;
    return std::unique_ptr<QtSessionPause>(new QtSessionPause(std::move(watch), source, std::move(say)));
}

QtSessionPause::QtSessionPause(std::unique_ptr<LoginSessionWatch> watch, ChordKeySource& source,
                               std::function<void(const std::string& line)> say)
    : watch_(std::move(watch)), pause_(source, std::move(say)), notifier_(watch_->Fd(), QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { pause_.SessionActive(watch_->Active()); });
    pause_.SessionActive(watch_->Active());
}

}  // namespace drev
