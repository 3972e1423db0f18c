// The uinput backend against a stand-in device that records the setup
// calls and sends the events through a pipe, as the kernel device would
// receive them.
#include "uinput_typer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace drev {
namespace {

struct DeviceRecord {
    std::set<int> eventBits;
    std::set<int> keyBits;
    std::string name;
    int creates = 0;
    int destroys = 0;
};

class PipeDevice final : public UinputDevice {
public:
    PipeDevice(DeviceRecord& record, int writeFd) : setup_(record), fd_(writeFd) {}
    int failSetupWith = 0;
    int failWriteNumber = 0;  // 1-based write that fails once with EIO

    int SetEventBit(int type) override { setup_.eventBits.insert(type); return 0; }
    int SetKeyBit(int code) override { setup_.keyBits.insert(code); return 0; }
    int Setup(const uinput_setup& setup) override {
        setup_.name = setup.name;
        return failSetupWith;
    }
    int Create() override { ++setup_.creates; return 0; }
    int Destroy() override { ++setup_.destroys; return 0; }
    int Write(const input_event* events, std::size_t count) override {
        if (++writes_ == failWriteNumber) return EIO;
        return WriteEvents(fd_, events, count);
    }

private:
    DeviceRecord& setup_;
    int fd_;
    int writes_ = 0;
};

// One key event as the test writes it: code, 1 down or 0 up.
struct Key {
    int code;
    int value;
    friend bool operator==(const Key&, const Key&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Key& key) {
        return out << key.code << (key.value ? " down" : " up");
    }
};

std::vector<Key> Tap(int code) { return {{code, 1}, {code, 0}}; }
std::vector<Key> Around(int modifier, std::vector<Key> inner) {
    inner.insert(inner.begin(), {modifier, 1});
    inner.push_back({modifier, 0});
    return inner;
}
std::vector<Key> Then(std::vector<Key> first, const std::vector<Key>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class UinputTyperTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pipe2(fds_, O_CLOEXEC | O_NONBLOCK), 0);
        auto device = std::make_unique<PipeDevice>(setup_, fds_[1]);
        device_ = device.get();
        options_.settleAfterCreate = options_.drainBeforeDestroy = std::chrono::milliseconds(0);
        pendingDevice_ = std::move(device);
    }
    void TearDown() override {
        typer_.reset();
        close(fds_[0]);
        close(fds_[1]);
    }

    UinputTyper& Open(const std::string& layout = "us") {
        options_.layout = layout;
        std::string error;
        typer_ = UinputTyper::Open(std::move(pendingDevice_), options_, error);
        EXPECT_NE(typer_, nullptr) << error;
        return *typer_;
    }

    // Every key event read back, checking that each ends its own frame.
    std::vector<Key> Events() {
        std::vector<Key> keys;
        input_event events[64];
        ssize_t n;
        std::vector<input_event> all;
        while ((n = read(fds_[0], events, sizeof events)) > 0)
            all.insert(all.end(), events, events + n / sizeof(input_event));
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (i % 2 == 0) {
                EXPECT_EQ(all[i].type, EV_KEY);
                keys.push_back({all[i].code, all[i].value});
            } else {
                EXPECT_EQ(all[i].type, EV_SYN);
                EXPECT_EQ(all[i].code, SYN_REPORT);
            }
        }
        EXPECT_EQ(all.size() % 2, 0u);
        return keys;
    }

    std::vector<Key> Typed(const Cp1252String& keyString, const std::string& layout = "us") {
        KeyStringTyper(Open(layout)).TypeKeyString(keyString);
        return Events();
    }

    DeviceRecord setup_;
    PipeDevice* device_ = nullptr;
    UinputTyper::Options options_;
    std::unique_ptr<UinputDevice> pendingDevice_;
    std::unique_ptr<UinputTyper> typer_;
    int fds_[2] = {-1, -1};
};

TEST_F(UinputTyperTest, CreatesOneNamedKeyboardWithOnlyTheKeysItSends) {
    Open();
    EXPECT_EQ(setup_.name, "DREV Keyboard");
    EXPECT_EQ(setup_.eventBits, std::set<int>{EV_KEY});
    for (int key : {KEY_A, KEY_LEFTSHIFT, KEY_LEFTCTRL, KEY_LEFTALT, KEY_F16, KEY_SYSRQ, KEY_SPACE})
        EXPECT_EQ(setup_.keyBits.count(key), 1u) << key;
    EXPECT_EQ(setup_.keyBits.count(KEY_POWER), 0u);
    EXPECT_EQ(setup_.creates, 1);
    typer_.reset();
    EXPECT_EQ(setup_.destroys, 1);
}

struct StreamCase {
    const char* keyString;
    const char* layout;
    std::vector<Key> keys;
};

class UinputStream : public UinputTyperTest, public testing::WithParamInterface<StreamCase> {};

TEST_P(UinputStream, SendsTheseKeys) {
    SCOPED_TRACE(GetParam().keyString);
    EXPECT_EQ(Typed(GetParam().keyString, GetParam().layout), GetParam().keys);
}

// Ctrl+Shift+U, the hexadecimal digits, a space.
std::vector<Key> UnicodeInput(std::vector<int> digitKeys) {
    std::vector<Key> keys = Around(KEY_LEFTCTRL, Around(KEY_LEFTSHIFT, Tap(KEY_U)));
    for (int key : digitKeys) keys = Then(keys, Tap(key));
    return Then(keys, Tap(KEY_SPACE));
}

INSTANTIATE_TEST_SUITE_P(KeyStrings, UinputStream, testing::Values(
    StreamCase{"a", "us", Tap(KEY_A)},
    StreamCase{"A", "us", Around(KEY_LEFTSHIFT, Tap(KEY_A))},
    StreamCase{"!", "us", Around(KEY_LEFTSHIFT, Tap(KEY_1))},
    // Shift from the key-string is not pressed a second time.
    StreamCase{"+A", "us", Around(KEY_LEFTSHIFT, Tap(KEY_A))},
    StreamCase{"%(^({DOWN}))", "us", Around(KEY_LEFTALT, Around(KEY_LEFTCTRL, Tap(KEY_DOWN)))},
    StreamCase{"{PRTSC}{F16}{BS}", "us", Then(Then(Tap(KEY_SYSRQ), Tap(KEY_F16)), Tap(KEY_BACKSPACE))},
    StreamCase{" the ", "us",
               Then(Then(Then(Tap(KEY_SPACE), Tap(KEY_T)), Then(Tap(KEY_H), Tap(KEY_E))), Tap(KEY_SPACE))},
    // The main-block key, not the extra key of 105-key keyboards.
    StreamCase{"<", "us", Around(KEY_LEFTSHIFT, Tap(KEY_COMMA))},
    // Characters the US layout lacks: ü is U+00FC, the euro sign U+20AC.
    StreamCase{"\xFC", "us", UnicodeInput({KEY_F, KEY_C})},
    StreamCase{"\x80", "us", UnicodeInput({KEY_2, KEY_0, KEY_A, KEY_C})},
    // Ctrl held by the key-string is not pressed twice, nor let go early.
    StreamCase{"^\xA4", "us", Around(KEY_LEFTCTRL, Then(Around(KEY_LEFTSHIFT, Tap(KEY_U)),
                                                         Then(Then(Tap(KEY_A), Tap(KEY_4)), Tap(KEY_SPACE))))},
    // The layout decides: German has z where US has y, ü of its own, @ on AltGr+Q.
    StreamCase{"z", "de", Tap(KEY_Y)},
    StreamCase{"\xFC", "de", Tap(KEY_LEFTBRACE)},
    StreamCase{"@", "de", Around(KEY_RIGHTALT, Tap(KEY_Q))}));

TEST_F(UinputTyperTest, DeviceFailureMidStringReleasesWhatIsHeldAndReportsIt) {
    device_->failWriteNumber = 2;  // "+(ab)": Shift goes down, then "a" fails
    UinputTyper& typer = Open();
    EXPECT_THROW(typer.Perform(ReadKeyString("+(ab)").actions), std::runtime_error);
    EXPECT_EQ(Events(), (std::vector<Key>{{KEY_LEFTSHIFT, 1}, {KEY_LEFTSHIFT, 0}}));
}

// Whoever hands over actions that leave a modifier down, nothing stays down.
TEST_F(UinputTyperTest, ActionsLeavingAModifierDownAreClosedAtTheEnd) {
    Open().Perform({{.kind = KeyAction::Kind::ModifierDown, .modifier = Modifier::Ctrl},
                    {.kind = KeyAction::Kind::PressKey, .key = NamedKey::LEFT}});
    EXPECT_EQ(Events(), Around(KEY_LEFTCTRL, Tap(KEY_LEFT)));
}

TEST_F(UinputTyperTest, SetupFailureIsReportedOnOneLine) {
    device_->failSetupWith = ENOTTY;
    std::string error;
    EXPECT_EQ(UinputTyper::Open(std::move(pendingDevice_), options_, error), nullptr);
    EXPECT_NE(error.find("/dev/uinput"), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(ENOTTY)), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST_F(UinputTyperTest, UnknownLayoutIsReportedWithTheVariableToSet) {
    options_.layout = "no-such-layout";
    std::string error;
    EXPECT_EQ(UinputTyper::Open(std::move(pendingDevice_), options_, error), nullptr);
    EXPECT_NE(error.find("no-such-layout"), std::string::npos) << error;
    EXPECT_NE(error.find("XKB_DEFAULT_LAYOUT"), std::string::npos) << error;
    EXPECT_EQ(setup_.creates, 0);
}

TEST(UinputOpenError, SaysWhatFailedWhyAndHowToGetAccess) {
    const std::string missing = UinputOpenError("/dev/uinput", ENOENT);
    EXPECT_NE(missing.find("/dev/uinput"), std::string::npos);
    EXPECT_NE(missing.find(std::strerror(ENOENT)), std::string::npos);
    EXPECT_NE(missing.find("sudo modprobe uinput"), std::string::npos);
    const std::string denied = UinputOpenError("/dev/uinput", EACCES);
    EXPECT_NE(denied.find(std::strerror(EACCES)), std::string::npos);
    EXPECT_NE(denied.find("70-drev-keyboard-uinput.rules"), std::string::npos);
    EXPECT_NE(denied.find("uaccess"), std::string::npos);
    for (const std::string& message : {missing, denied}) EXPECT_EQ(message.find('\n'), std::string::npos);

    std::string error;
    EXPECT_EQ(OpenUinputDevice("/nonexistent/uinput", error), nullptr);
    EXPECT_EQ(error, UinputOpenError("/nonexistent/uinput", ENOENT));
}

}  // namespace
}  // namespace drev
