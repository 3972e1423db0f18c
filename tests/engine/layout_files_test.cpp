// Layout files on disk: found by name among one's own and the shipped ones,
// by path, or standard; listed; and what the program starts with when one
// cannot be read.
#include "engine/layout/layout_file.h"
#include "platform/layouts/layout_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace drev::testing {
namespace {

namespace fs = std::filesystem;

// Each test gets a folder tree of its own. SetUp points two environment variables into it, so a
// lookup by name meets these files and not the layouts installed on the machine.
class LayoutFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // A run that was cut short may have left a tree under the same process number, so it is
        // removed first. The folders must exist before Write is called, since an ofstream creates
        // none.
        fs::remove_all(root);
        fs::create_directories(own);
        fs::create_directories(shipped);
        // This names the folder above drev-keyboard/layouts, so the value and the path in own must
        // change together.
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("DREV_SHIPPED_LAYOUTS", shipped.c_str(), 1);
        // \xC3\x9F is sharp s in UTF-8. Once loaded it is the single Windows-1252 byte \xDF, which
        // the test by path expects.
        Write(shipped / "german.layout", "name German\nACD letters \xC3\x9F\n");
        Write(shipped / "polish.layout", "name Polish\nAC letters \xC5\x82\n");
        Write(own / "german.layout", "name My German\nACD letters s\n");  // hides the shipped one
        Write(own / "broken.layout", "# mine\nBE letters x\n");
        Write(own / "notes.txt", "not a layout\n");
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        unsetenv("DREV_SHIPPED_LAYOUTS");
        fs::remove_all(root);
    }
    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    // The process number keeps test programs running at the same time apart. root stands before
    // own and shipped because members are initialised in this order and both are built from it.
    const fs::path root = fs::path(::testing::TempDir()) / ("drev-layouts-" + std::to_string(getpid()));
    const fs::path own = root / "data/drev-keyboard/layouts";
    const fs::path shipped = root / "shipped";
};

TEST_F(LayoutFiles, OnesOwnComeFirstAndHideShippedOnesOfTheSameName) {
    // One joined string checks order, names and the shipped mark together. broken has no name line
    // and is listed under its id; notes.txt must not appear.
    std::string listed;
    for (const LayoutEntry& entry : AvailableLayouts())
        listed += entry.id + "=" + entry.name + (entry.shipped ? " (shipped)" : "") + "; ";
    EXPECT_EQ(listed, "broken=broken; german=My German; polish=Polish (shipped); ");
    EXPECT_EQ(LayoutListText(), "standard\tthe built-in layout\n"
                                "broken\tbroken (" + (own / "broken.layout").string() + ")\n"
                                "german\tMy German (" + (own / "german.layout").string() + ")\n"
                                "polish\tPolish (" + (shipped / "polish.layout").string() + ")\n");
}

TEST_F(LayoutFiles, ANameAPathOrStandard) {
    EXPECT_EQ(LoadNamedLayout("german").layout->cells.at(0).keyString, "s");
    EXPECT_EQ(LoadNamedLayout("polish").layout->name, "Polish");
    EXPECT_EQ(LoadNamedLayout((shipped / "german.layout").string()).layout->cells.at(0).keyString, "\xDF");
    // A null layout with an empty error means the built-in layout, so the error is what tells this
    // apart from a name that was not found.
    const LoadedLayout standard = LoadNamedLayout("standard");
    EXPECT_EQ(standard.layout, nullptr);
    EXPECT_EQ(standard.error, "");
    EXPECT_EQ(LoadNamedLayout("klingon").error,
              "no layout 'klingon' in " + own.string() + " or " + shipped.string() +
                  "; --layout list lists them, and a file is named by its path");
}

TEST_F(LayoutFiles, FilesThatCannotBeReadSayWhy) {
    EXPECT_EQ(LoadNamedLayout("broken").error,
              (own / "broken.layout").string() +
                  ":2: BE is the Shift chord: the mode chords cannot be changed, so that no layout can lock "
                  "anyone in a mode");
    EXPECT_EQ(LoadLayoutFile((root / "none.layout").string()).error,
              (root / "none.layout").string() + ": cannot be read: No such file or directory");
    EXPECT_EQ(LoadLayoutFile(own.string()).error, own.string() + ": is a folder, not a layout file");
    Write(root / "huge.layout", std::string(MaxLayoutFileBytes + 1, '#'));
    EXPECT_EQ(LoadLayoutFile((root / "huge.layout").string()).error,
              (root / "huge.layout").string() + ": the file is larger than a layout can be (256 KiB)");
}

TEST_F(LayoutFiles, AtStartTheCommandLinesEndsTheProgramTheSettingsOneIsOneLine) {
    // The second argument tells where the name came from: false for the command line, where a
    // failure gives status 2, true for the settings, where it gives status 0 and a null layout.
    const StartLayout given = LayoutForStart("broken", false);
    EXPECT_EQ(given.exitStatus, 2);
    EXPECT_EQ(given.layout, nullptr);
    EXPECT_TRUE(given.line.starts_with((own / "broken.layout").string() + ":2: BE is the Shift chord"));
    const StartLayout fromSettings = LayoutForStart("broken", true);
    EXPECT_EQ(fromSettings.exitStatus, 0);
    EXPECT_EQ(fromSettings.layout, nullptr);
    EXPECT_TRUE(fromSettings.line.ends_with("; the built-in layout is used")) << fromSettings.line;
    const StartLayout good = LayoutForStart("polish", true);
    EXPECT_EQ(good.exitStatus, 0);
    EXPECT_EQ(good.line, "");
    ASSERT_NE(good.layout, nullptr);
    EXPECT_EQ(good.layout->name, "Polish");
}

}  // namespace
}  // namespace drev::testing
