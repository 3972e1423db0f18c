// The key-string reader, and drev-type's check of an argument, over any
// bytes, as Windows-1252 and as UTF-8: a refused key-string performs
// nothing; an accepted one balances its modifiers.
#include "fuzz/fuzz_check.h"

#include "tools/drev-type/key_string_check.h"
#include "engine/text/keystring.h"
#include "engine/text/shown_text.h"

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

// The bytes as a UTF-8 key-string, as drev-type's arguments: every
// character read is a Unicode scalar value, the typer performs what the
// reader read, and the check's message, as shown, is one line of plain text.
void CheckAsArgument(std::string_view bytes) {
    const drev::ReadResult read = drev::ReadUnicodeKeyString(bytes);
    const std::string problem = drev::type::KeyStringProblem(bytes);
    Check(read.ok() == problem.empty(), "the check and the reader disagree");
    if (read.ok()) drev::fuzz::CheckModifiersBalance(read.actions);
    for (const drev::KeyAction& action : read.actions)
        if (action.kind == drev::KeyAction::Kind::TypeChar)
            Check(action.character <= 0x10FFFF && (action.character < 0xD800 || action.character > 0xDFFF),
                  "the reader reads a character that is no Unicode scalar value");
    RecordingSink sink;
    drev::KeyStringTyper(sink).TypeUnicodeKeyString(bytes);
    Check(sink.performed == read.actions, "the typer performs other actions than the reader read");
    drev::fuzz::CheckPlainLine(drev::ShownText(problem));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ReadAsKeyString(bytes);
    CheckAsArgument(bytes);
    return 0;
}
