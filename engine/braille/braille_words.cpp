// Braille entry through a chosen table. The control cells stay those of the
// built-in table: dots 4 5 6 a space, 3 4 5 Enter, 4 5 the correction, and
// the number sign followed by all six dots leaves the mode. Every other cell
// is the table's. An uncontracted table's cells are typed as they come; a
// contracted table's word waits, shown in the status line, until a space or
// Enter ends it, because the same cells mean other things inside a word.
#include "chord_engine.h"
#include "cp1252.h"
#include "status_texts.h"
#include "text_keystring.h"

namespace drev {
namespace {

constexpr Int16 NumberSign = 60;  // dots 3 4 5 6
constexpr Int16 SpaceCell = 56;   // dots 4 5 6
constexpr Int16 EnterCell = 28;   // dots 3 4 5
constexpr Int16 CorrectionCell = 24;  // dots 4 5, the built-in table's backspace
constexpr Int16 AllSixDots = 63;

constexpr std::string_view Backspace = "{BS}";

constexpr std::size_t MaxWordCells = 100;  // longer than any word

// What of the pending word the status line shows, in the line's code page.
Cp1252String Shown(const std::u32string& text) {
    Cp1252String shown;
    for (const char32_t character : text) {
        const auto byte = character < U' ' ? std::nullopt : UnicodeToCp1252(character);
        shown += byte ? static_cast<char>(*byte) : '?';
    }
    return shown;
}

}  // namespace

void ChordEngine::UseBrailleTable(const BrailleTranslator* table) {
    if (brailleTable_) TypePendingWord();
    brailleTable_ = table;
    if (BrailleMode == 1) {  // as if the mode were entered afresh, without the beep
        BrailleColumn = 1;
        lastBrailleCell_ = 0;
        ModeTag = BrailleEntryTag();
        PrintOnStatusStrip(brailleTable_ ? TableStatusLine() : IndicatorLine());
    }
}

void ChordEngine::InterpretTableCell() {
    const Int16 code = HeldChord;
    const bool afterNumberSign = lastBrailleCell_ == NumberSign;
    lastBrailleCell_ = code;

    if (code == AllSixDots && afterNumberSign) {
        // The number sign was the way out, not a part of the word, unless
        // an uncontracted table has typed it already.
        if (!wordCells_.empty() && wordCells_.back() == NumberSign) {
            const BrailleCells before(wordCells_.begin(), wordCells_.end() - 1);
            if (brailleTable_->Contracted() || brailleTable_->BackTranslate(before, false).text == wordTyped_)
                wordCells_ = before;
        }
        TypePendingWord();
        LeaveBrailleMode();
        return;
    }
    if (code == CorrectionCell) CorrectWord();
    else if (code == SpaceCell || code == EnterCell) {
        if (EndWord()) world_.typer.TypeKeyString(code == SpaceCell ? " " : "{ENTER}");
    } else AddWordCell(code);

    PrintOnStatusStrip(TableStatusLine());
    ScanChord = 0;
    HeldChord = 0;
}

void ChordEngine::AddWordCell(Int16 code) {
    if (wordCells_.size() == MaxWordCells) {  // each cell reads the whole word again
        world_.beeper.Beep();
        return;
    }
    wordCells_.push_back(static_cast<std::uint8_t>(code));
    const BackTranslation read = brailleTable_->BackTranslate(wordCells_, false);
    if (read.kind == BackTranslation::Kind::Untranslatable) {
        world_.beeper.Beep();  // the cells stay, for the correction cell to take back
        return;
    }
    if (!brailleTable_->Contracted() && !TypeWordChange(read.text)) world_.beeper.Beep();
}

// Takes back the last cell of the word and, in an uncontracted table, what
// it typed; with no word pending it is the Backspace key.
void ChordEngine::CorrectWord() {
    if (wordCells_.empty()) {
        world_.typer.TypeKeyString(Cp1252String(Backspace));
        return;
    }
    wordCells_.pop_back();
    if (brailleTable_->Contracted()) return;
    const BackTranslation read = brailleTable_->BackTranslate(wordCells_, false);
    if (read.kind != BackTranslation::Kind::Untranslatable) TypeWordChange(read.text);
    if (wordCells_.empty()) wordTyped_.clear();
}

// Types the word that a space or Enter ends; false, with a beep, while the
// table cannot read it: the cells stay pending.
bool ChordEngine::EndWord() {
    if (wordCells_.empty()) return true;
    const BackTranslation read = brailleTable_->BackTranslate(wordCells_, true);
    if (read.kind != BackTranslation::Kind::Text || !TypeWordChange(read.text)) {
        world_.beeper.Beep();
        return false;
    }
    wordCells_.clear();
    wordTyped_.clear();
    return true;
}

// Leaving the mode or the table: whatever the cells mean is typed, so that
// nothing entered is lost; cells without a meaning have no text to type.
void ChordEngine::TypePendingWord() {
    if (!wordCells_.empty() && !TypeWordChange(brailleTable_->BackTranslate(wordCells_, true).text))
        world_.beeper.Beep();
    wordCells_.clear();
    wordTyped_.clear();
}

// Brings what is typed of the word to `text`: backspaces over what differs,
// then the rest. False, typing nothing, when the text holds a control
// character.
bool ChordEngine::TypeWordChange(const std::u32string& text) {
    std::size_t kept = 0;
    while (kept < text.size() && kept < wordTyped_.size() && text[kept] == wordTyped_[kept]) ++kept;
    const auto added = TextAsKeyString(std::u32string_view(text).substr(kept));
    if (!added) return false;
    std::string keyString;  // UTF-8: a table's text may hold any character
    for (std::size_t n = kept; n < wordTyped_.size(); ++n) keyString += Backspace;
    keyString += *added;
    if (!keyString.empty()) world_.typer.TypeUnicodeKeyString(keyString);
    wordTyped_ = text;
    return true;
}

// The Braille line with the pending word of a contracted table after it.
Cp1252String ChordEngine::TableStatusLine() const {
    Cp1252String line = IndicatorLine();
    if (!brailleTable_->Contracted() || wordCells_.empty()) return line;
    const BackTranslation read = brailleTable_->BackTranslate(wordCells_, false);
    line += "  Word: " + Shown(read.text);
    if (read.kind != BackTranslation::Kind::Text) line += "...";
    return line;
}

}  // namespace drev
