// The choices the running program takes at once from its settings window:
// saying what was typed, the Braille table and the layout.
#pragma once

#include "engine/chord_engine.h"
#include "platform/braille/louis_table.h"
#include "windows/accessibility/typed_speech.h"
#include "windows/program_choices.h"

namespace drev {

class RunningChoices : public ProgramChoices {
public:
    // brailleTable: the table the engine reads the cells with, held here
    // while the engine uses it.
    RunningChoices(ChordEngine& engine, LouisTable::Opened& brailleTable, SpokenTyper& spokenTyper)
        : engine_(engine), brailleTable_(brailleTable), spokenTyper_(spokenTyper) {}

    bool SayTyped(bool on) override;
    bool UseBrailleTable(const std::string& table) override;
    // The tables built again between two ticks, whole.
    bool UseLayout(const std::string& layout) override;
    void OpenSettings(ProgramWindows& windows) override;

private:
    ChordEngine& engine_;
    LouisTable::Opened& brailleTable_;
    SpokenTyper& spokenTyper_;
};

}  // namespace drev
