#include "key_string_check.h"

#include "keystring.h"

namespace drev::type {

std::string KeyStringProblem(std::string_view utf8) {
    const ReadResult read = ReadUnicodeKeyString(utf8);
    if (read.ok()) return {};
    return read.error->reason + " (at character " + std::to_string(read.error->position) + ")";
}

}  // namespace drev::type
