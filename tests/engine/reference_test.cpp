// The chord reference against the engine: for every mode the reference
// names, the mode's way leads to the status it names, and each of the 63
// chords is listed once, saying first what the engine types for it there.
#include "charts/chart_labels.h"
#include "charts/chord_reference.h"
#include "tests/engine/engine_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace drev::testing {
namespace {

// "BE ACDF" for the way {18, 45}, as the rig presses chords.
std::string ChordsOf(const std::vector<int>& codes) {
    std::string chords;
    for (int code : codes) chords += (chords.empty() ? "" : " ") + ChordKeys(code);
    return chords;
}

std::string Collapsed(std::string text) {
    std::string out;
    for (char c : text)
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

TEST(ChordReference, EachModesWayLeadsToTheStatusItNames) {
    for (const charts::ReferenceMode& mode : charts::ReferenceModes()) {
        EngineRig rig;
        rig.Chords(ChordsOf(mode.way));
        // The status line as the chords' last one printed it; at the start, the indicator's first.
        const std::string line = Collapsed(mode.way.empty() ? rig.engine.IndicatorLine() : rig.LastStatus());
        EXPECT_NE(line.find(mode.status), std::string::npos) << mode.name << ": " << line;
    }
}

TEST(ChordReference, EveryChordOfEveryModeOnceSayingWhatTheEngineTypes) {
    for (const charts::ReferenceMode& mode : charts::ReferenceModes()) {
        SCOPED_TRACE(mode.name);
        const std::vector<charts::ChordDoes> chords = charts::ChordsOfMode(mode);
        std::set<int> listed;
        for (const charts::ChordDoes& chord : chords) {
            ASSERT_TRUE(chord.code >= 1 && chord.code <= 63);
            EXPECT_TRUE(listed.insert(chord.code).second) << ChordKeys(chord.code) << " listed twice";

            EngineRig rig;
            rig.Chords(ChordsOf(mode.way));
            rig.Forget();
            rig.Chords(ChordKeys(chord.code));
            std::string typed;
            for (const std::string& keyString : rig.Typed())
                if (!keyString.empty()) typed += (typed.empty() ? "" : ", ") + charts::HeardText(keyString);
            if (typed.size() > 2 && typed.front() == ' ') typed = typed.substr(1, typed.find(' ', 1) - 1);  // " the "
            // A mode chord or a Braille sign is named first: "Shift chord: ..."
            const std::size_t named = chord.words.find(": ");
            const std::string said =
                named == std::string::npos || (!typed.empty() && chord.words.starts_with(typed)) ? chord.words : chord.words.substr(named + 2);
            if (typed.empty())
                EXPECT_TRUE(said.starts_with("nothing") || said.starts_with("to ") || said.ends_with("for one chord") ||
                            said.ends_with(" stays"))
                    << ChordKeys(chord.code) << " types nothing, the reference says: " << chord.words;
            else
                EXPECT_TRUE(said.starts_with(typed))
                    << ChordKeys(chord.code) << " types \"" << typed << "\", the reference says: " << chord.words;
        }
        EXPECT_EQ(listed.size(), 63u);
    }
}

TEST(ChordReference, TextHasEveryModeAndLinesABrailleDisplayShowsWhole) {
    const charts::ChartText text = charts::ReferenceText();
    std::size_t modeSections = 0;
    for (const charts::ChartTextSection& section : text.sections) {
        if (section.heading.starts_with("In ")) {
            ++modeSections;
            EXPECT_EQ(section.lines.size(), 63u) << section.heading;
        }
        for (const std::string& line : section.lines) EXPECT_LE(line.size(), 80u) << line;
    }
    EXPECT_EQ(modeSections, charts::ReferenceModes().size());
    EXPECT_EQ(charts::KeyList(25), "A, D, E");
    EXPECT_EQ(charts::PcKeyList(25), "F, J, K");
    EXPECT_EQ(charts::DotNames(19), "dots 1 2 5");
}

// A table that is only a name: the reference says no more of it.
class NamedTable : public BrailleTranslator {
public:
    std::string_view TableName() const override { return "de-g1.ctb"; }
    bool Contracted() const override { return false; }
    BackTranslation BackTranslate(const BrailleCells&, bool) const override { return {}; }
};

// With a liblouis table the Braille part names it, with the status the
// engine shows, and lists none of the program's own English cells; the
// rest of the reference is the same.
TEST(ChordReference, WithATableTheBraillePartNamesItAndClaimsNoOwnCells) {
    const NamedTable table;
    const charts::ChartText own = charts::ReferenceText();
    const charts::ChartText text = charts::ReferenceText(table.TableName());
    const std::string plain = charts::PlainText(text);
    EXPECT_NE(plain.find("\nBraille cells are read with the table de-g1.ctb.\n"), std::string::npos) << plain;
    // How space, Enter and Backspace are typed with a table, on the six keys alone too.
    for (const char* keys : {"the space bar, Enter and Backspace", "D+E+F a space, C+D+E Enter, D+E takes back",
                             "The number sign C+D+E+F waits for the next cell"})
        EXPECT_NE(plain.find(keys), std::string::npos) << keys;
    for (const char* ownCells : {"In Braille mode:", "Capital sign", "Number sign,", "Braille capital", "Braille numbers"})
        EXPECT_EQ(plain.find(ownCells), std::string::npos) << ownCells;
    for (const charts::ChartTextSection& section : text.sections)
        for (const std::string& line : section.lines) EXPECT_LE(line.size(), 80u) << line;

    EngineRig rig;
    rig.engine.UseBrailleTable(&table);
    const charts::ReferenceMode& braille = *std::find_if(charts::ReferenceModes().begin(), charts::ReferenceModes().end(),
                                                         [](const charts::ReferenceMode& m) { return m.braille; });
    rig.Chords(ChordsOf(braille.way));
    const std::string status = Collapsed(rig.LastStatus());
    const std::string said = "Braille mode, status " + status.substr(status.find("de-g1.ctb")) + ":";
    EXPECT_NE(plain.find(said), std::string::npos) << said;

    std::size_t braillePart = 0;
    for (const charts::ChartTextSection& section : own.sections)
        if (section.heading.starts_with("In Braille")) ++braillePart;
    ASSERT_EQ(text.sections.size(), own.sections.size() - braillePart);
    for (std::size_t i = 0; i < text.sections.size(); ++i) {
        if (text.sections[i].heading != "Braille signs" && text.sections[i].heading != "The modes") {
            EXPECT_EQ(text.sections[i].lines, own.sections[i].lines) << text.sections[i].heading;
        }
    }
}

}  // namespace
}  // namespace drev::testing
