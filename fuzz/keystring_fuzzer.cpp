// The key-string reader, and drev-type's check of an argument, over any
// bytes: a refused key-string performs nothing; an accepted one balances its
// modifiers; what the check accepts the reader reads, and its message, as
// shown, is one line of plain text.
#include "fuzz_check.h"

#include "key_string_check.h"
#include "keystring.h"
#include "shown_text.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using drev::fuzz::Check;

class RecordingSink : public drev::KeyActionSink {
public:
    void Perform(const drev::KeyActions& actions) override {
        performed.insert(performed.end(), actions.begin(), actions.end());
        ++calls;
    }
    drev::KeyActions performed;
    int calls = 0;
};

// The bytes as a Windows-1252 key-string, as the engine hands them over.
void ReadAsKeyString(std::string_view bytes) {
    const drev::ReadResult read = drev::ReadKeyString(bytes);
    if (read.ok()) {
        drev::fuzz::CheckModifiersBalance(read.actions);
    } else {
        Check(read.actions.empty(), "a refused key-string has actions");
        Check(read.error->position >= 1 && read.error->position <= bytes.size(),
              "a refusal points outside the key-string");
        Check(!read.error->reason.empty(), "a refusal gives no reason");
    }
    RecordingSink sink;
    drev::KeyStringTyper(sink).TypeKeyString(std::string(bytes));
    if (!read.ok()) Check(sink.calls == 0, "a refused key-string performs something");
    else Check(sink.performed == read.actions, "the typer performs other actions than the reader read");
}

// The bytes as a command-line argument of drev-type: UTF-8.
void CheckAsArgument(std::string_view bytes) {
    const drev::type::CheckedKeyString checked = drev::type::CheckKeyString(bytes);
    Check(checked.keyString.has_value() == checked.problem.empty(), "a check gives both or neither");
    if (checked.keyString) {
        Check(drev::ReadKeyString(*checked.keyString).ok(), "the check accepts what the reader refuses");
        Check(drev::Cp1252ToUtf8(*checked.keyString) == bytes, "the checked key-string is not the argument");
    }
    drev::fuzz::CheckPlainLine(drev::ShownText(std::string(bytes) + ": " + checked.problem));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ReadAsKeyString(bytes);
    CheckAsArgument(bytes);
    return 0;
}
