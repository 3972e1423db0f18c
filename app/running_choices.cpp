/*
 * Applies choices from the settings window to the running engine and speech, without a restart.
 */
#include "app/running_choices.h"

#include "desktop/desktop_use.h"
#include "engine/layout/chord_layout.h"
#include "platform/layouts/layout_files.h"

namespace drev {

bool RunningChoices::SayTyped(bool on)
{
    spokenTyper_.SetSpeaking(on);
    return true;
}

bool RunningChoices::UseBrailleTable(const std::string& table)
{
    return SwitchBrailleTable(engine_, brailleTable_, table);
}

bool RunningChoices::UseLayout(const std::string& layout)
{
    StartLayout chosen = LayoutForStart(layout.empty() ? StandardLayoutName : layout, false);
    // Leaves before anything is changed, so the layout in use stays.
    if (chosen.exitStatus != 0)
        return false;
    // The layout is set before the engine builds its tables anew; drev:: is needed, as the member
    // hides the free function.
    drev::UseLayout(std::move(chosen.layout));
    engine_.BuildChordTables();
    return true;
}

void RunningChoices::OpenSettings(ProgramWindows& windows) { OpenProgramSettings(windows); }

}  // namespace drev
