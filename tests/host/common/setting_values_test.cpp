// The host's settings: the strict parsers, and game_gp2x itself refusing a bad
// setting at start (message naming the variable, exit status 2) while it runs
// with every good one.
#include "host/common/setting_values.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

using hostcommon::ParseDecimal;
using hostcommon::ParseFlag;
using hostcommon::ParseNameList;
using hostcommon::ParseNumberList;
using hostcommon::ParseWholeNumber;

// Only plain decimal digits inside the given bounds are accepted. Leading or trailing blanks, a
// plus sign, hex, a decimal point and empty text all fail. Values past the upper bound fail too,
// including one too long for any integer type.
TEST(SettingParsers, WholeNumbers) {
    struct Case {
        const char* text;
        std::optional<long> value;
    };
    const Case cases[] = {
        {"0", 0},     {"42", 42},        {"2147483647", 2147483647}, {"2147483648", std::nullopt},
        {"-5", std::nullopt},            {"abc", std::nullopt},      {"5x", std::nullopt},
        {" 5", std::nullopt},            {"5 ", std::nullopt},       {"+5", std::nullopt},
        {"", std::nullopt},              {"-", std::nullopt},        {"5.0", std::nullopt},
        {"99999999999999999999", std::nullopt},                       {"0x10", std::nullopt},
    };
    // Here "-5" is refused only by the lower bound of 0, as the next line shows.
    for (const Case& c : cases) EXPECT_EQ(ParseWholeNumber(c.text, 0, 2147483647), c.value) << '"' << c.text << '"';
    // With a negative lower bound a minus sign is accepted, though -11 still fails the range.
    EXPECT_EQ(ParseWholeNumber("-5", -10, 10), -5);
    EXPECT_EQ(ParseWholeNumber("-11", -10, 10), std::nullopt);
}

// Items are separated by commas, with blanks or tabs allowed around each one. Empty items, a
// trailing or leading comma, other separators, an item out of range and empty text each reject the
// whole list.
TEST(SettingParsers, NumberLists) {
    using List = std::vector<long>;
    EXPECT_EQ(ParseNumberList("1,3,10", 0, 100), (List{1, 3, 10}));
    EXPECT_EQ(ParseNumberList(" 1 , 3,\t10 ", 0, 100), (List{1, 3, 10}));
    EXPECT_EQ(ParseNumberList("7", 0, 100), (List{7}));
    for (const char* bad : {"1,x,3", "1,,3", "1,3,", ",1", "1;3", "1 3", "101", "1,-2", ""})
        EXPECT_EQ(ParseNumberList(bad, 0, 100), std::nullopt) << '"' << bad << '"';
}

TEST(SettingParsers, DecimalsFlagsAndNames) {
    // The limit is 2^53, the last whole number a double holds exactly. Values past it fail,
    // whether 2^53 + 1 or 2^53 + 0.5, while trailing zeros in the fraction pass. Exponents, signs,
    // inf, nan, a bare leading or trailing point, blanks and empty text all fail.
    EXPECT_EQ(ParseDecimal("100000", hostcommon::kMaxClockMs), 100000.0);
    EXPECT_EQ(ParseDecimal("12.5", hostcommon::kMaxClockMs), 12.5);
    EXPECT_EQ(ParseDecimal("9007199254740992", hostcommon::kMaxClockMs), 9007199254740992.0);
    EXPECT_EQ(ParseDecimal("9007199254740992.000", hostcommon::kMaxClockMs), 9007199254740992.0);
    for (const char* bad : {"9007199254740993", "9007199254740992.5", "99999999999999999999999", "1e18", "abc", "5x", "-1", "inf", "nan", ".5", "5.", "", " 5"})
        EXPECT_EQ(ParseDecimal(bad, hostcommon::kMaxClockMs), std::nullopt) << '"' << bad << '"';

    // Only the exact texts "1" and "0" are flags.
    EXPECT_EQ(ParseFlag("1"), true);
    EXPECT_EQ(ParseFlag("0"), false);
    for (const char* bad : {"yes", "2", "10", " 1", "true"}) EXPECT_EQ(ParseFlag(bad), std::nullopt) << bad;

    // Names are split on blanks or commas and empty pieces are skipped, so empty text gives an
    // empty list, not a failure. Matching is case-sensitive, and one unknown name or a different
    // separator rejects the whole list.
    const std::vector<std::string> allowed = {"touch", "battery"};
    using Names = std::vector<std::string>;
    EXPECT_EQ(ParseNameList("touch battery", allowed), (Names{"touch", "battery"}));
    EXPECT_EQ(ParseNameList(" touch,,battery ", allowed), (Names{"touch", "battery"}));
    EXPECT_EQ(ParseNameList("", allowed), Names{});
    for (const char* bad : {"buton", "touch buton", "Touch", "touch;battery"})
        EXPECT_EQ(ParseNameList(bad, allowed), std::nullopt) << bad;
}

// game_gp2x, headless and silent, with the given settings added; frame 0 is
// saved into a fresh folder so that the test sees whether anything was shown.
class GameSettings : public ::testing::Test {
protected:
    void SetUp() override {
        char templ[] = "/tmp/settings-test-XXXXXX";
        // mkdtemp fills in the X's in place, so templ then holds the new folder's path.
        ASSERT_NE(::mkdtemp(templ), nullptr);
        folder_ = templ;
    }
    // remove_all also clears any frames and scripts the test left inside.
    void TearDown() override { std::filesystem::remove_all(folder_); }

    testsupport::ChildResult Run(std::vector<std::string> settings) {
        // The defaults keep the program short and windowless, with silent audio. Frame 0 is saved
        // into this test's folder.
        std::vector<std::string> environment = {"GAME_HEADLESS=1", "SDL_AUDIODRIVER=dummy", "GAME_MAX_FRAMES=4",
                                                "GAME_SAVE_FRAMES=0", "GAME_FRAME_DIR=" + folder_.string()};
        // A setting given here replaces the default of the same name.
        for (const std::string& s : settings) {
            // The prefix keeps the '=', so only the same variable is replaced, not a longer name
            // starting the same way. A setting without '=' gives an empty prefix, which erases
            // every default.
            const std::string name = s.substr(0, s.find('=') + 1);
            std::erase_if(environment, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
            environment.push_back(s);
        }
        return testsupport::RunProgram(GAME_PROGRAM_PATH, {}, environment);
    }
    // Frame 0 is saved under this name, and its presence shows a picture was produced.
    bool FrameZeroSaved() const { return std::filesystem::exists(folder_ / "frame_0000.png"); }

    std::filesystem::path folder_;
};

TEST_F(GameSettings, ABadSettingEndsTheProgramAtStartNamingTheVariable) {
    const std::string script = (folder_ / "script.txt").string();
    std::ofstream(script) << "0 down A\n3 press B\n";
    // 25 characters, one past the limit of 24.
    const std::string longId(25, 'I');
    struct Case {
        std::string setting;   // NAME=value
        std::string expected;  // after "game_gp2x: bad setting NAME="value": "
    };
    const std::string frames = "expected a frame number from 0 to 2147483647";
    const std::string frameList = "expected frame numbers from 0 to 2147483647 separated by commas";
    const std::string clock = "expected milliseconds from 0 to 9007199254740992 (2^53)";
    const std::string battery = "expected a raw battery reading from 0 to 65535";
    const Case cases[] = {
        {"GAME_MAX_FRAMES=abc", frames},
        {"GAME_MAX_FRAMES=-5", frames},
        {"GAME_MAX_FRAMES=99999999999999999999", frames},
        {"GAME_MAX_FRAMES=5x", frames},
        {"GAME_SAVE_FRAMES=1,x,3", frameList},
        {"GAME_SAVE_FRAMES=1,,3", frameList},
        {"GAME_CLOCK_MS=abc", clock},
        {"GAME_CLOCK_MS=5x", clock},
        {"GAME_CLOCK_MS=1e18", clock},
        {"GAME_CLOCK_MS=1000000000000000000", clock},
        {"GAME_CLOCK_MS=-1", clock},
        {"GAME_ABSENT=buton",
         "expected device names separated by blanks or commas: buttons touch battery adc drive idbus"},
        {"GAME_BATTERY=abc", battery},
        {"GAME_BATTERY=65536", battery},
        {"GAME_POINTERCAL=/no/such/pointercal", "expected a readable file: No such file or directory"},
        {"GAME_POINTERCAL=/tmp", "expected a file, not a folder"},
        {"GAME_HEADLESS=yes", "expected 1 (no window) or 0"},
        {"GAME_FRAME_DIR=/no/such/folder", "expected an existing folder: No such file or directory"},
        {"GAME_DEVICE_ID=" + longId, "expected at most 24 characters"},
        {"GAME_NET_ADDRESS=localhost", "expected a numeric IPv4 or IPv6 address"},
        {"GAME_NET_ADDRESS=127.0.0.1:5000", "expected a numeric IPv4 or IPv6 address"},
        {"GAME_INPUT_SCRIPT=/no/such/script", "cannot be read: No such file or directory"},
        {"GAME_INPUT_SCRIPT=" + script, "line 2: unknown action \"press\""},
    };
    // Each case is a separate run in the same folder. A refused run saves nothing, so the frame
    // check never sees a leftover file.
    for (const Case& c : cases) {
        testsupport::ChildResult r = Run({c.setting});
        const std::size_t eq = c.setting.find('=');
        // The program must write exactly one line to standard error: the variable, its value in
        // quotes, and the expected message.
        const std::string line = "game_gp2x: bad setting " + c.setting.substr(0, eq) + "=\"" +
                                 c.setting.substr(eq + 1) + "\": " + c.expected + "\n";
        ASSERT_TRUE(r.exited) << c.setting;
        EXPECT_EQ(r.exitCode, 2) << c.setting;
        EXPECT_EQ(r.err, line) << c.setting;
        // With no "Init OK" in the output, the program stopped before finishing its start.
        EXPECT_EQ(r.out.find("Init OK"), std::string::npos) << c.setting;
        // These two settings move or replace the frame-0 save, so an empty folder would prove
        // nothing for them.
        if (c.setting.rfind("GAME_FRAME_DIR", 0) != 0 && c.setting.rfind("GAME_SAVE_FRAMES", 0) != 0) {
            EXPECT_FALSE(FrameZeroSaved()) << c.setting << ": nothing is shown before the settings are read";
        }
    }
}

TEST_F(GameSettings, GoodSettingsAtTheirLimitsRun) {
    const std::string pointercal = (folder_ / "pointercal").string();
    // A pointer calibration file of seven numbers on one line.
    std::ofstream(pointercal) << "6203 0 -1501397 0 -4200 16132680 65536\n";
    // Each run sets values at their limits or in loose forms. These include the 2^53 clock, a
    // fractional clock, blanks and mixed separators in lists, and both battery bounds. They also
    // include a device id of exactly 24 characters, an empty input script and the IPv6 loopback
    // address.
    const std::vector<std::vector<std::string>> runs = {
        // The pinned clock at the largest start it can count from.
        {"GAME_CLOCK_MS=9007199254740992", "GAME_MAX_FRAMES=8"},
        {"GAME_CLOCK_MS=0.5", "GAME_SAVE_FRAMES= 0 , 2", "GAME_HEADLESS=1"},
        {"GAME_ABSENT=touch, battery adc", "GAME_BATTERY=0", "GAME_DEVICE_ID=" + std::string(24, 'I')},
        {"GAME_POINTERCAL=" + pointercal, "GAME_BATTERY=65535", "GAME_INPUT_SCRIPT=", "GAME_NET_ADDRESS=::1"},
    };
    for (const auto& settings : runs) {
        testsupport::ChildResult r = Run(settings);
        ASSERT_TRUE(r.exited) << settings[0];
        // The error output is printed when the exit status is wrong.
        EXPECT_EQ(r.exitCode, 0) << settings[0] << "\n" << r.err;
        EXPECT_EQ(r.err, "") << settings[0];
        EXPECT_NE(r.out.find("Init OK"), std::string::npos) << settings[0];
        EXPECT_TRUE(FrameZeroSaved()) << settings[0];
        // Removing frame 0 makes the next run prove its own save.
        std::filesystem::remove(folder_ / "frame_0000.png");
    }
}

TEST_F(GameSettings, AFrameLimitOfZeroEndsAtTheFirstPicture) {
    testsupport::ChildResult r = Run({"GAME_MAX_FRAMES=0"});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(FrameZeroSaved());
    // With a limit of zero, frame 0 is still saved, but the program ends before reporting Init OK.
    EXPECT_EQ(r.out.find("Init OK"), std::string::npos) << "it ended while starting";
    EXPECT_NE(r.out.find("shutdown"), std::string::npos);
    // find and rfind agreeing means "shutdown" appears exactly once.
    EXPECT_EQ(r.out.find("shutdown"), r.out.rfind("shutdown"));
}

}  // namespace
