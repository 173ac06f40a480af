// Platform information: the answers of the handheld, with its probes present
// and absent.
#include "runtime/platform_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include "host/gp2x/gp2x_devices.h"
#include "platform/gp2x/gp2x_platform_info.h"
#include "platform/gp2x/gp2x_input.h"
#include "runtime/engine_singletons.h"

namespace {

using gp2xhost::Devices;

// The simulated devices are reset before and after each test, so a value set by one test never
// reaches the next.
class PlatformInfo : public ::testing::Test {
protected:
    void SetUp() override { gp2xhost::ResetDevices(); }
    void TearDown() override { gp2xhost::ResetDevices(); }

    // The key is passed as a BasicString because CmdPlatformInfo may change it, and the answer is
    // copied out as a std::string.
    static std::string Ask(const char* key) {
        BasicString k(key);
        return CmdPlatformInfo(k).CStr();
    }
};

TEST_F(PlatformInfo, KeysAndAnswers) {
    // An empty key names the platform, and any "glext:" key answers 0 even with nothing after the
    // colon. "GLEXT" without the colon is an unknown key, and unknown keys answer NO_DATA.
    const std::pair<const char*, const char*> cases[] = {
        {"", "GP2X"},         {"glext:GL_ARB_multitexture", "0"}, {"GLEXT:", "0"}, {"GLEXT", "NO_DATA"},
        {"model", "NO_DATA"}, {"batteryx", "NO_DATA"},
    };
    for (auto [key, answer] : cases) EXPECT_EQ(Ask(key), answer) << key;

    BasicString key("tIMe");
    std::string a = CmdPlatformInfo(key).CStr();
    EXPECT_STREQ(key.CStr(), "TIME") << "the caller's key is upper-cased";
    // Hour, minute and second are padded to two places with a space, not a zero.
    EXPECT_TRUE(std::regex_match(a, std::regex(R"(\d{4}-\d{1,2}-\d{1,2} [ \d]\d:[ \d]\d:[ \d]\d)"))) << a;
}

TEST_F(PlatformInfo, TimeText) {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 107 and 2 print as 2007 and 3.
    t.tm_year = 107;
    t.tm_mon = 2;
    t.tm_mday = 9;
    t.tm_hour = 8;
    t.tm_min = 5;
    t.tm_sec = 3;
    EXPECT_STREQ(FormatPlatformTime(t).CStr(), "2007-3-9  8: 5: 3");
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 10;
    t.tm_mon = 11;
    t.tm_mday = 31;
    EXPECT_STREQ(FormatPlatformTime(t).CStr(), "2007-12-31 23:59:10");
}

TEST_F(PlatformInfo, Battery) {
    // Readings of 745 and above give 100 and readings of 678 and below give 0, with 712 giving 50
    // and 679 giving 1 between them.
    const std::pair<int, int> fromBatt[] = {{745, 100}, {746, 100}, {65535, 100}, {712, 50},
                                            {679, 1},   {678, 0},   {0, 0}};
    for (auto [raw, level] : fromBatt) {
        Devices().battery = static_cast<std::uint16_t>(raw);
        Devices().adcLevel = 0;  // not asked while /dev/batt answers
        EXPECT_EQ(ReadBatteryLevel(), level) << raw;
    }
    Devices().battery = 712;
    EXPECT_EQ(Ask("battery"), "50");

    Devices().battery.reset();
    // With no /dev/batt value, the ADC level 0 to 3 maps to 100, 67, 33 and 0, and anything above
    // 3 reads as 0.
    const std::pair<int, int> fromAdc[] = {{0, 100}, {1, 67}, {2, 33}, {3, 0}, {7, 0}};
    for (auto [value, level] : fromAdc) {
        Devices().adcLevel = static_cast<std::uint16_t>(value);
        EXPECT_EQ(ReadBatteryLevel(), level) << value;
    }
    Devices().adcLevel.reset();
    // With neither source present, the level is 0.
    EXPECT_EQ(ReadBatteryLevel(), 0);
    EXPECT_EQ(Ask("BATTERY"), "0");
}

TEST_F(PlatformInfo, Device) {
    EXPECT_EQ(Ask("device"), "F100") << "no input object";
    for (bool touch : {true, false}) {
        gp2xhost::ResetDevices();
        // Open reads the touch probe, so the device answer depends on it only once an input object
        // exists.
        Devices().touchPresent = touch;
        gInput = new Gp2xInput();
        gInput->Open(0, nullptr, 0);
        EXPECT_EQ(Ask("DEVICE"), touch ? "F200" : "F100");
        gInput->Close();
        delete gInput;
        gInput = nullptr;
    }
}

TEST_F(PlatformInfo, IdentityFromTheBusThenTheDrive) {
    Devices().busIdentity = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    char buffer[32];
    std::memset(buffer, 'x', sizeof buffer);
    // The buffer is filled with 'x' first, so a passing string check proves that the NUL after the
    // 24 bytes was written.
    EXPECT_EQ(ReadDeviceId(buffer), 1);
    EXPECT_STREQ(buffer, "ABCDEFGHIJKLMNOPQRSTUVWX") << "24 bytes and a NUL";
    EXPECT_EQ(Ask("id"), "ABCDEFGHIJKLMNOPQRSTUVWX");
    // The controller is left stopped and idle.
    EXPECT_EQ(gp2xhost::ReadBusRegister(0x0D02), 0);
    EXPECT_EQ(gp2xhost::ReadBusRegister(0x0D00) & 0xFF, 0x40);

    // No chip on the bus: no transfer finishes; the drive's identity is asked.
    Devices().busIdentity.reset();
    Devices().driveIdentity = "DRIVE-1234";
    // With no chip present the transfer never finishes, and the wait returns 0.
    EXPECT_EQ(WaitBusTransfer(), 0);
    EXPECT_EQ(Ask("ID"), "DRIVE-1234");
    Devices().driveIdentity.reset();
    // With neither the bus nor the drive giving an identity, the answer is a fixed text.
    EXPECT_EQ(Ask("ID"), "NY75KM");
}

}  // namespace
