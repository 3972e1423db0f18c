#include "platform/session/qt_session_pause.h"

#include "platform/session/console_vt_watch.h"
#include "platform/session/login_session_watch.h"

namespace drev {

std::unique_ptr<QtSessionPause> QtSessionPause::Start(ChordKeySource& source,
                                                      std::function<void(const std::string& line)> say,
                                                      std::string& whyNot) {
    std::unique_ptr<SessionActivity> watch = LoginSessionWatch::Start(whyNot);
    std::string console;
    if (!watch) watch = ConsoleVtWatch::Start(console);
    if (!watch) {
        whyNot += "; " + console;
        return nullptr;
    }
    whyNot.clear();
    return std::unique_ptr<QtSessionPause>(new QtSessionPause(std::move(watch), source, std::move(say)));
}

QtSessionPause::QtSessionPause(std::unique_ptr<SessionActivity> watch, ChordKeySource& source,
                               std::function<void(const std::string& line)> say)
    : watch_(std::move(watch)), pause_(source, std::move(say)), notifier_(watch_->Fd(), QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { pause_.SessionActive(watch_->Active()); });
    pause_.SessionActive(watch_->Active());
}

}  // namespace drev
