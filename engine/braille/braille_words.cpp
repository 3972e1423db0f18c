// Braille entry through a chosen table. Every cell tapped is the table's,
// all 63 of them: dots 3 4 5, 4 5 6 and 4 5 are letters and signs of most
// codes (German ä, Greek η, UEB "ar"). Space, Enter and the correction
// are keys of their own where the keyboard has them (BrailleKey), and on six
// keys alone the cells that are those keys in the built-in table, held until
// they would repeat: dots 4 5 6 held a space, 3 4 5 held Enter, 4 5 held the
// correction, each once per hold. The number sign followed by all six dots
// leaves the mode; the number sign is kept back until the next cell, so
// that the way out never types its first cell, whatever it means in the
// table. An uncontracted table's cells are typed as they come; a contracted
// table's word waits, shown in the status line, until a space or Enter ends
// it, because the same cells mean other things inside a word.
#include "engine/chord_engine.h"
#include "engine/text/cp1252.h"
#include "engine/status_texts.h"
#include "engine/text/text_keystring.h"

#include <algorithm>

namespace drev {
namespace {

constexpr Int16 NumberSign = 60;  // dots 3 4 5 6
constexpr Int16 SpaceCell = 56;   // dots 4 5 6
constexpr Int16 EnterCell = 28;   // dots 3 4 5
constexpr Int16 CorrectionCell = 24;  // dots 4 5, the built-in table's backspace
// Held until they would repeat, on six keys alone.
constexpr struct {
    Int16 cell;
    BrailleKey key;
} HeldControls[] = {
    {SpaceCell, BrailleKey::Space},
    {EnterCell, BrailleKey::Enter},
    {CorrectionCell, BrailleKey::Backspace},
};
constexpr Int16 AllSixDots = 63;

constexpr std::string_view Backspace = "{BS}";

// A contracted word is read whole at each cell; longer than any word. An
// uncontracted table types each cell as it comes and has no such limit.
constexpr std::size_t MaxWordCells = 100;

}  // namespace

void ChordEngine::UseBrailleTable(const BrailleTranslator* table) {
    if (brailleTable_) {
        TakeHeldBackCell();  // part of the word being left
        TypePendingWord();
    }
    heldBackCell_ = 0;
    brailleTable_ = table;
    if (BrailleMode == 1) {  // as if the mode were entered afresh, without the beep
        BrailleColumn = 1;
        ModeTag = BrailleEntryTag();
        if (brailleTable_)
            PrintTableStatusLine();
        else
            PrintOnStatusStrip(IndicatorLine());
    }
    TakeBrailleKeys();
}

void ChordEngine::InterpretTableCell() {
    const Int16 code = HeldChord;
    if (AnyKeyDown == 1 && HeldControlCell(code)) return;

    if (code == AllSixDots && heldBackCell_ == NumberSign) {
        heldBackCell_ = 0;  // the way out: the number sign is no part of the word
        TypePendingWord();
        LeaveBrailleMode();
        return;
    }
    TakeHeldBackCell();
    if (code == NumberSign) heldBackCell_ = NumberSign;
    else AddWordCell(code);

    PrintTableStatusLine();
    ScanChord = 0;
    HeldChord = 0;
}

// A repeat tick: the cells that are space, Enter and the correction in the
// built-in table act as those keys, once per hold. True when the cell is one.
bool ChordEngine::HeldControlCell(Int16 code) {
    for (const auto& [cell, key] : HeldControls) {
        if (cell != code) continue;
        if (!repeatOfHold_) PressBrailleKey(key);
        ScanChord = 0;
        HeldChord = 0;
        return true;
    }
    return false;
}

void ChordEngine::UseBrailleKeyboard(BrailleKeyboard* keys) {
    brailleKeys_ = keys;
    TakeBrailleKeys();
}

// The keys pressed beside the dots, once the chord before them is typed;
// then whether the next press is the engine's.
void ChordEngine::TakeBrailleKeys() {
    if (brailleKeys_ == nullptr) return;
    if (AnyKeyDown == 0 && HeldChord == 0)
        while (const std::optional<BrailleKey> key = brailleKeys_->TakeBrailleKey()) PressBrailleKey(*key);
    brailleKeys_->SetBrailleKeysWanted(BrailleMode == 1 && brailleTable_ != nullptr);
}

// A number sign kept back becomes a cell of the word after all.
void ChordEngine::TakeHeldBackCell() {
    if (heldBackCell_ == 0) return;
    const Int16 cell = heldBackCell_;
    heldBackCell_ = 0;
    AddWordCell(cell);
}

void ChordEngine::PressBrailleKey(BrailleKey key) {
    if (BrailleMode != 1 || !brailleTable_) return;
    if (key == BrailleKey::Backspace) {
        if (heldBackCell_ != 0) heldBackCell_ = 0;  // it typed nothing yet
        else CorrectWord();
    } else {
        TakeHeldBackCell();
        if (EndWord()) world_.typer.TypeKeyString(key == BrailleKey::Space ? " " : "{ENTER}");
    }
    PrintTableStatusLine();
}

void ChordEngine::AddWordCell(Int16 code) {
    if (brailleTable_->Contracted() && wordCells_.size() == MaxWordCells) {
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

// The Braille line with what is pending after it, in its own script where
// the strip can show it: a contracted table's word, or in an uncontracted
// one the number sign kept back, which has typed nothing yet.
void ChordEngine::PrintTableStatusLine() {
    BrailleCells cells = brailleTable_->Contracted() ? wordCells_ : BrailleCells{};
    if (heldBackCell_ != 0) cells.push_back(static_cast<std::uint8_t>(heldBackCell_));
    if (cells.empty()) {
        PrintOnStatusStrip(IndicatorLine());
        return;
    }
    const BackTranslation read = brailleTable_->BackTranslate(cells, false);
    std::u32string word = read.text;
    std::replace_if(word.begin(), word.end(), [](char32_t c) { return c < U' '; }, U'?');
    if (read.kind != BackTranslation::Kind::Text) word += U"...";
    const Strip strip = IndicatorShown == 1 ? Strip::Indicator : Strip::Main;
    world_.strips.Clear(strip);
    world_.strips.PrintLineWithText(strip, IndicatorLine() + "  Word: ", word);
}

}  // namespace drev
