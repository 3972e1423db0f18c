#include "app/toolkit_start_guard.h"

#include "engine/text/shown_text.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace drev {

namespace {

struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

// One guard at a time, so its state can be what the handler function sees.
std::string guardedProgram;
std::vector<HeldMessage> heldMessages;
QtMessageHandler previousHandler = nullptr;

void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        const std::string firstLine = text.section(QLatin1Char('\n'), 0, 0).toStdString();
        std::fprintf(stderr, "%s: the desktop toolkit (Qt) cannot start: %s\n", guardedProgram.c_str(),
                     ShownText(firstLine).c_str());
        std::fflush(stderr);
        std::_Exit(1);  // Qt is half started: no destructors; nothing is typed yet, no key is down
    }
    heldMessages.push_back({type, context.category != nullptr ? context.category : "", text});
}

}  // namespace

ToolkitStartGuard::ToolkitStartGuard(std::string program) {
    guardedProgram = std::move(program);
    previousHandler = qInstallMessageHandler(HoldOrEnd);
}

ToolkitStartGuard::~ToolkitStartGuard() {
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& message : heldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        previousHandler(message.type, context, message.text);
    }
    heldMessages.clear();
}

void ToolkitStartGuard::DropHeldMessages() { heldMessages.clear(); }

}  // namespace drev
