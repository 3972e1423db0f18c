/*
 * Each engine effect becomes one JSON object on its own line, stamped with the current tick. Text
 * arrives as Cp1252 or UTF-8, is brought to UTF-8 where needed, and passes through JsonString,
 * which adds the quotes and escapes. The caller sets the tick before the engine runs, because
 * BeginLine copies whatever tick was last set. After the last tick WriteEndObject reads the
 * engine's variables directly and writes the closing object, whatever the recorder's mute state.
 */
#include "tools/drev-replay/json_lines.h"

#include "engine/text/cp1252.h"
#include "engine/text/keystring.h"

#include <utility>

namespace drev::replay {

// Bytes of 0x80 and above are copied unchanged, so the result is valid JSON only if the input is
// valid UTF-8.
std::string JsonString(std::string_view utf8) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string quoted;
    quoted.reserve(utf8.size() + 2);
    quoted += '"';
    for (const char c : utf8) {
        // Plain char may be signed: a byte such as 0xC3 would then be negative, pass the test for
        // control characters below and give a negative index into Hex.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\b': quoted += "\\b"; break;
        case '\f': quoted += "\\f"; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '\t': quoted += "\\t"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                quoted += "\\u00";
                quoted += Hex[byte >> 4];
                quoted += Hex[byte & 0xF];
            } else {
                quoted += c;
            }
        }
    }
    quoted += '"';
    return quoted;
}

// Leaves the object open after a comma, so the caller must add at least one member and then the
// closing brace and newline.
void JsonLinesRecorder::BeginLine() { out_ << "{\"tick\":" << tick_ << ','; }

void JsonLinesRecorder::TypeKeyString(const Cp1252String& keyString) {
    if (muted_) return;
    BeginLine();
    out_ << "\"type\":" << JsonString(Cp1252ToUtf8(keyString)) << "}\n";
}

// Written as given, once the reader takes it: a refused one types nothing.
void JsonLinesRecorder::TypeUnicodeKeyString(std::string_view utf8) {
    if (muted_ || !ReadUnicodeKeyString(utf8).ok()) return;
    BeginLine();
    out_ << "\"type\":" << JsonString(utf8) << "}\n";
}

void JsonLinesRecorder::PrintLine(Strip strip, const Cp1252String& line) { PrintLineWithText(strip, line, {}); }

// The Unicode text goes straight after the converted line, in one status string. PrintLine comes
// here with an empty text, so both kinds of status line have the same form.
void JsonLinesRecorder::PrintLineWithText(Strip strip, const Cp1252String& line, const std::u32string& text) {
    if (muted_) return;
    std::string utf8 = Cp1252ToUtf8(line);
    for (const char32_t character : text) AppendUtf8(utf8, character);
    BeginLine();
    out_ << "\"status\":" << JsonString(utf8) << ",\"strip\":"
         << (strip == Strip::Indicator ? "\"indicator\"" : "\"main\"") << "}\n";
}

void JsonLinesRecorder::Beep() {
    if (muted_) return;
    BeginLine();
    out_ << "\"beep\":true}\n";
}

void WriteEndObject(std::ostream& out, long long ticks, const ChordEngine& engine) {
    const std::pair<const char*, Int16> numbers[] = {
        {"HeldChord", engine.HeldChord},         {"ScanChord", engine.ScanChord},
        {"AnyKeyDown", engine.AnyKeyDown},       {"HoldTicks", engine.HoldTicks},
        {"RepeatChord", engine.RepeatChord},     {"LayoutColumn", engine.LayoutColumn},
        {"ShiftLatch", engine.ShiftLatch},       {"ShiftState", engine.ShiftState},
        {"SymbolsState", engine.SymbolsState},   {"NumbersState", engine.NumbersState},
        {"FunctionKeyMode", engine.FunctionKeyMode}, {"CtrlLatch", engine.CtrlLatch},
        {"AltLatch", engine.AltLatch},           {"BrailleMode", engine.BrailleMode},
        {"BrailleColumn", engine.BrailleColumn}, {"IndicatorShown", engine.IndicatorShown},
        {"TypingTestOn", engine.TypingTestOn},   {"TypedCount", engine.TypedCount},
    };
    // Pointers, so that the strings are not copied; they are read before this function returns,
    // while the engine is still there.
    const std::pair<const char*, const Cp1252String*> texts[] = {
        {"ModeTag", &engine.ModeTag},         {"ShiftText", &engine.ShiftText},
        {"CapsText", &engine.CapsText},       {"SymbolsText", &engine.SymbolsText},
        {"CtrlText", &engine.CtrlText},       {"AltText", &engine.AltText},
        {"BrailleModeText", &engine.BrailleModeText},
    };
    out << "{\"end\":true,\"ticks\":" << ticks;
    for (const auto& [name, value] : numbers) out << ",\"" << name << "\":" << value;
    for (const auto& [name, text] : texts)
        out << ",\"" << name << "\":" << JsonString(Cp1252ToUtf8(*text));
    out << "}\n";
}

}  // namespace drev::replay
