// The settings file as the user may write it by hand, and as the settings
// window writes it: one key at a time, every other key left as it is; and
// the start-at-login entry written, valid, and removed.
#include "desktop/autostart_entry.h"
#include "options/settings_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace drev {
namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        setenv("XDG_CONFIG_HOME", home_.path().toLocal8Bit().constData(), 1);
    }
    void Write(const std::string& text) {
        QDir().mkpath(home_.path() + "/drev-keyboard");
        std::ofstream(SettingsFilePath()) << text;
    }
    std::string ReadWholeFile() {
        std::ifstream file(SettingsFilePath());
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    SettingsValues Read(std::vector<std::string>& warnings) { return ReadSettingsFile(SettingsFilePath(), warnings); }

    QTemporaryDir home_;
};

TEST_F(SettingsFileTest, LivesUnderXdgConfigHomeOrDotConfig) {
    EXPECT_EQ(SettingsFilePath(), home_.path().toStdString() + "/drev-keyboard/drev-keyboard.conf");
    setenv("XDG_CONFIG_HOME", "relative/path", 1);  // not absolute: ignored, as the XDG rules say
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(SettingsFilePath(), "/home/someone/.config/drev-keyboard/drev-keyboard.conf");
}

TEST_F(SettingsFileTest, ReadsWhatIsWrittenByHand) {
    std::vector<std::string> warnings;
    EXPECT_TRUE(Read(warnings).values.empty());  // no file: no settings, nothing said
    Write("; my chord pad\nport=evdev:/dev/input/event5\nkeys=BTN_0,BTN_1,BTN_2,BTN_3,BTN_4,BTN_5\n"
          "toggle-key = pause\n");
    const SettingsValues settings = Read(warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(settings.path, SettingsFilePath());
    using Values = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(settings.values, (Values{{"port", "evdev:/dev/input/event5"},
                                       {"keys", "BTN_0,BTN_1,BTN_2,BTN_3,BTN_4,BTN_5"},
                                       {"toggle-key", "pause"}}));
    // And the command line takes them.
    const CommandLineOutcome outcome = ParseCommandLine({}, settings);
    ASSERT_EQ(outcome.action, CommandLineOutcome::Action::Run) << outcome.error;
    EXPECT_EQ(outcome.options.keys, (ChordKeyCodes{256, 257, 258, 259, 260, 261}));
    EXPECT_EQ(outcome.options.toggleKey.name, "pause");
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadIsSaidOnce) {
    QDir().mkpath(QString::fromStdString(SettingsFilePath()));  // a folder where the file should be
    std::vector<std::string> warnings;
    EXPECT_TRUE(Read(warnings).values.empty());
    EXPECT_EQ(warnings, std::vector<std::string>{"drev-keyboard: cannot read the settings file " +
                                                 SettingsFilePath() + "; the defaults are used"});
}

// Writing one setting changes its line alone: comments, the other values
// (a refused one too: it is the user's to change) and their spelling stay.
TEST_F(SettingsFileTest, WritingOneSettingLeavesEveryOtherLineAsItWas) {
    const std::string handWritten =
        "; my settings\nport = lpt1\nkeys=BTN_0,BTN_1,BTN_2,BTN_3,BTN_4,BTN_5\n\n[elsewhere]\ntyper=xtest\n";
    Write(handWritten);
    std::string error;
    ASSERT_TRUE(WriteSetting(SettingsFilePath(), "typer", "qt", error)) << error;
    EXPECT_EQ(ReadWholeFile(), "; my settings\nport = lpt1\nkeys=BTN_0,BTN_1,BTN_2,BTN_3,BTN_4,BTN_5\ntyper=qt\n"
                               "\n[elsewhere]\ntyper=xtest\n");
    ASSERT_TRUE(WriteSetting(SettingsFilePath(), "typer", "uinput", error)) << error;
    EXPECT_EQ(SettingValue(SettingsFilePath(), "typer"), "uinput");
    ASSERT_TRUE(WriteSetting(SettingsFilePath(), "typer", "", error)) << error;
    EXPECT_EQ(ReadWholeFile(), handWritten);
}

// A value with a comma, a semicolon, a blank or quotes reads back as written.
TEST_F(SettingsFileTest, ValuesReadBackAsWritten) {
    std::string error;
    for (const std::string value : {"evdev:/dev/input/by-id/usb-A,B;C d-event-kbd", "ppdev:/dev/\"x\\y", "@odd",
                                    "direct:0xD010"}) {
        ASSERT_TRUE(WriteSetting(SettingsFilePath(), "port", value, error)) << error;
        EXPECT_EQ(SettingValue(SettingsFilePath(), "port"), value);
    }
    ASSERT_TRUE(WriteSetting(SettingsFilePath(), "toggle-key", "pause", error)) << error;
    EXPECT_EQ(ReadWholeFile(), "port=direct:0xD010\ntoggle-key=pause\n");
}

// The file is plain text: what QSettings would decode (@Variant(...), a
// list, escapes) is the value as written, and comments say nothing.
TEST_F(SettingsFileTest, ReadAsPlainTextWithCommentsSilent) {
    Write("# a comment\n; another\n  # indented\nport=@Variant(\\0\\0\\0\\x41\\0\\0\\0\\0\\0)\r\n"
          "keys = \"BTN_0,BTN_1\"\nnonsense\n=no key\n[General]\ntyper=qt\n[other]\ntyper=xtest\n");
    std::vector<std::string> warnings;
    const SettingsValues settings = Read(warnings);
    using Values = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(settings.values, (Values{{"port", "@Variant(\\0\\0\\0\\x41\\0\\0\\0\\0\\0)"},
                                       {"keys", "BTN_0,BTN_1"},
                                       {"typer", "qt"},
                                       {"other/typer", "xtest"}}));
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "drev-keyboard: " + SettingsFilePath() + ": line 6 is not KEY=VALUE; it is ignored",
                            "drev-keyboard: " + SettingsFilePath() + ": line 7 is not KEY=VALUE; it is ignored"}));
    // The program refuses the value in one line and goes on with its default.
    const CommandLineOutcome outcome = ParseCommandLine({"--help"}, settings);
    EXPECT_EQ(outcome.action, CommandLineOutcome::Action::Exit);
    EXPECT_EQ(outcome.exitStatus, 0);
}

// What the settings window writes keeps every other line byte for byte:
// CRLF line ends, bytes that are not UTF-8, a last line without its end.
TEST_F(SettingsFileTest, WritingKeepsOtherLinesByteForByte) {
    Write("; caf\xe9 (Latin-1)\r\nport=keyboard\r\n\xff\xfe=odd\r\ntoggle-key=pause");
    std::string error;
    ASSERT_TRUE(WriteSetting(SettingsFilePath(), "typer", "qt", error)) << error;
    EXPECT_EQ(ReadWholeFile(), "; caf\xe9 (Latin-1)\r\nport=keyboard\r\n\xff\xfe=odd\r\ntoggle-key=pause\ntyper=qt\r\n");
    ASSERT_TRUE(WriteSetting(SettingsFilePath(), "port", "simulated", error)) << error;
    EXPECT_EQ(ReadWholeFile(), "; caf\xe9 (Latin-1)\r\nport=simulated\r\n\xff\xfe=odd\r\ntoggle-key=pause\ntyper=qt\r\n");
    EXPECT_EQ(SettingValue(SettingsFilePath(), "port"), "simulated");
}

// Files that are not settings files: one line each, the defaults used,
// and reading never waits (a FIFO) or fills the memory (/dev/zero).
TEST_F(SettingsFileTest, AFileThatIsNoPlainFileIsSaidOnceAndNeverRead) {
    QDir().mkpath(home_.path() + "/drev-keyboard");
    const std::string path = SettingsFilePath();
    for (const char* kind : {"fifo", "zero", "large"}) {
        std::remove(path.c_str());
        if (std::string(kind) == "fifo")
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        else if (std::string(kind) == "zero")
            ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
        else
            Write(std::string(2 << 20, '#'));
        std::vector<std::string> warnings;
        EXPECT_TRUE(Read(warnings).values.empty()) << kind;
        ASSERT_EQ(warnings.size(), 1u) << kind;
        EXPECT_EQ(warnings[0].rfind("drev-keyboard: cannot read the settings file " + path, 0), 0u) << warnings[0];
        std::string error;
        EXPECT_FALSE(WriteSetting(path, "typer", "qt", error)) << kind;
        EXPECT_NE(error.find("cannot read the settings file"), std::string::npos) << error;
    }
}

// Without HOME or XDG_CONFIG_HOME nothing is read from or written to
// /.config: one line says why.
TEST_F(SettingsFileTest, WithoutAHomeNothingIsReadOrWritten) {
    const char* home = std::getenv("HOME");
    const std::string keptHome = home != nullptr ? home : "";
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    EXPECT_EQ(SettingsFilePath(), "");
    std::vector<std::string> warnings;
    EXPECT_TRUE(Read(warnings).values.empty());
    EXPECT_EQ(warnings, std::vector<std::string>{"drev-keyboard: neither HOME nor XDG_CONFIG_HOME names an absolute "
                                                 "folder: no settings are read or kept; the defaults are used"});
    std::string error;
    EXPECT_FALSE(WriteSetting(SettingsFilePath(), "typer", "qt", error));
    EXPECT_NE(error.find("neither HOME nor XDG_CONFIG_HOME"), std::string::npos) << error;
    EXPECT_FALSE(SetStartAtLogin(true, "/usr/bin/drev-keyboard", error));
    EXPECT_NE(error.find("neither HOME nor XDG_CONFIG_HOME"), std::string::npos) << error;
    if (!keptHome.empty()) setenv("HOME", keptHome.c_str(), 1);
}

// A file where a folder must be says which file is in the way.
TEST_F(SettingsFileTest, AFileInTheWayOfAFolderIsNamed) {
    Write("");
    std::ofstream(home_.path().toStdString() + "/autostart") << "not a folder\n";
    std::string error;
    EXPECT_FALSE(SetStartAtLogin(true, "/usr/bin/drev-keyboard", error));
    EXPECT_EQ(error, "cannot write " + AutostartEntryPath() + ": " + home_.path().toStdString() +
                         "/autostart is a file, not a folder; rename or remove it");
}

TEST_F(SettingsFileTest, StartAtLoginWritesAValidEntryAndRemovesIt) {
    EXPECT_FALSE(StartsAtLogin());
    std::string error;
    // A path with a blank and a dollar sign must survive the entry's quoting.
    ASSERT_TRUE(SetStartAtLogin(true, "/opt/my keys/$bin/drev-keyboard", error)) << error;
    EXPECT_TRUE(StartsAtLogin());
    EXPECT_EQ(AutostartEntryPath(), home_.path().toStdString() + "/autostart/io.github.drevkeyboard.DrevKeyboard.desktop");
    const std::string validate = "desktop-file-validate '" + AutostartEntryPath() + "'";
    EXPECT_EQ(std::system(validate.c_str()), 0) << AutostartEntryText("/opt/my keys/$bin/drev-keyboard");
    EXPECT_NE(AutostartEntryText("/opt/my keys/$bin/drev-keyboard").find("Exec=\"/opt/my keys/\\\\$bin/drev-keyboard\"\n"),
              std::string::npos);
    EXPECT_NE(AutostartEntryText("/usr/bin/drev-keyboard").find("Exec=/usr/bin/drev-keyboard\n"), std::string::npos);
    ASSERT_TRUE(SetStartAtLogin(false, "", error)) << error;
    EXPECT_FALSE(StartsAtLogin());
    EXPECT_TRUE(SetStartAtLogin(false, "", error));  // removing what is not there is no fault
}

}  // namespace
}  // namespace drev
