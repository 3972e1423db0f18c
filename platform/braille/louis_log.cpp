/*
 * Routes liblouis's log callback, a plain function, through one file-wide pointer into the message
 * list of the LouisLog constructed last.
 */
#include "platform/braille/louis_log.h"

#include <liblouis.h>

namespace drev {
namespace {

std::vector<std::string>* openLog = nullptr;

void EXPORT_CALL Keep(logLevels level, const char* message) {
    if (openLog != nullptr && level >= LOU_LOG_ERROR && message != nullptr) openLog->emplace_back(message);
}

}  // namespace

LouisLog::LouisLog() {
    lou_registerLogCallback(Keep);  // stays: liblouis never prints on its own
    lou_setLogLevel(LOU_LOG_ERROR);
    openLog = &messages_;
}

LouisLog::~LouisLog() { openLog = nullptr; }

// Newlines and spaces are trimmed only at the end of the joined line; without messages the result
// is empty.
std::string LouisLog::Line() const {
    std::string line;
    for (const std::string& message : messages_) {
        if (!line.empty()) line += "; ";
        line += message;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    return line;
}

}  // namespace drev
