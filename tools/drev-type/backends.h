// Starts the typing backend that drev-type was asked for.
#pragma once

#include "tools/drev-type/arguments.h"
#include "engine/text/keystring.h"

#include <memory>
#include <string>

namespace drev::type {

// nullptr and, in `error`, one line saying what failed and how to fix it.
std::unique_ptr<KeyActionSink> OpenBackend(Backend backend, std::string& error);

}  // namespace drev::type
