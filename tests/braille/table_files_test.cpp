// Table files liblouis must never be given: tables that include themselves
// or each other (liblouis recurses until it crashes), a FIFO (it waits for
// ever), a name longer than any file name (it overruns its buffers). Each
// is refused in one line before liblouis opens it, and a FIFO among the
// tables does not stop the list.
#include "platform/braille/louis_table.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace drev {
namespace {

class TableFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        Write("self.ctb", "include self.ctb\n");
        Write("a.ctb", "# two tables that include each other\ninclude b.cti\n");
        Write("b.cti", "  include\ta.ctb  # back again\n");
        Write("outer.ctb", "include en-ueb-g1.ctb\ninclude a.ctb\n");
        Write("includes-pipe.ctb", "include pipe.cti\n");
        for (int i = 0; i < 40; ++i)
            Write("deep" + std::to_string(i) + ".cti", "include deep" + std::to_string(i + 1) + ".cti\n");
        Write("deep40.cti", "include en-ueb-g1.ctb\n");
        Write("fine.ctb", "#-index-name: Fine\n#-display-name: A table of this test\n#+language: en\n"
                          "#+type: literary\n#+contraction: no\n#+grade: 1\ninclude en-ueb-g1.ctb\n");
        ASSERT_EQ(mkfifo((dir_ / "pipe.ctb").c_str(), 0600), 0);
        ASSERT_EQ(mkfifo((dir_ / "pipe.cti").c_str(), 0600), 0);
        setenv("LOUIS_TABLEPATH", (dir_.string() + ",/usr/share/liblouis/tables").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("LOUIS_TABLEPATH");
        std::filesystem::remove_all(dir_);
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

    std::filesystem::path dir_ =
        std::filesystem::path(::testing::TempDir()) / ("drev-table-files-" + std::to_string(getpid()));
};

TEST_F(TableFiles, RefusedInOneLineBeforeLiblouisOpensThem) {
    const std::string overlong = std::string(4096, 'a') + ".ctb";
    const struct {
        std::string name;
        std::string says;
    } cases[] = {
        {"self.ctb", "self.ctb includes self.ctb, a loop"},
        {"a.ctb", "a.ctb includes b.cti, which includes a.ctb, a loop"},
        {"b.cti", "b.cti includes a.ctb, which includes b.cti, a loop"},
        {"outer.ctb", "a.ctb includes b.cti, which includes a.ctb, a loop"},
        {"pipe.ctb", "pipe.ctb is not a regular file"},
        {"includes-pipe.ctb", "pipe.cti is not a regular file"},
        {"deep0.cti", "is included more than 32 deep"},
        {overlong, "longer than any file name (4100 characters)"},
    };
    for (const auto& c : cases) {
        const auto opened = LouisTable::Open(c.name);
        EXPECT_EQ(opened.table, nullptr) << c.name;
        EXPECT_EQ(opened.error.find('\n'), std::string::npos) << opened.error;
        EXPECT_NE(opened.error.find("Braille table '" + c.name.substr(0, 60)), std::string::npos) << opened.error;
        EXPECT_NE(opened.error.find(c.says), std::string::npos) << opened.error;
        EXPECT_LT(opened.error.size(), 400u) << c.name;
    }
    // A table that includes others without a loop opens as before.
    EXPECT_NE(LouisTable::Open("fine.ctb").table, nullptr);
}

TEST_F(TableFiles, AFifoAmongTheTablesDoesNotStopTheList) {
    bool fine = false;
    bool ueb = false;
    for (const BrailleTableInfo& table : BrailleTables()) {
        fine = fine || table.name == "fine.ctb";
        ueb = ueb || table.name == "en-ueb-g2.ctb";
        EXPECT_NE(table.name, "pipe.ctb");
    }
    EXPECT_TRUE(fine);
    EXPECT_TRUE(ueb);
}

}  // namespace
}  // namespace drev
