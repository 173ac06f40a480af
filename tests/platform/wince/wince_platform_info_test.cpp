// The pocket device's answers to the platform-query command.
#include <gtest/gtest.h>

#include "runtime/platform_info.h"
#include "tests/platform/wince/wince_test_support.h"

namespace {

class PlatformInfo : public wincetest::PocketDevice {
protected:
    // Passes the key as a BasicString because CmdPlatformInfo changes the caller's key
    // (upper-cases it, as checked below), then copies the answer out.
    static std::string Ask(const char* key) {
        BasicString k(key);
        return CmdPlatformInfo(k).CStr();
    }
};

TEST_F(PlatformInfo, KeysAndTheirAnswers) {
    auto& device = wcehost::Device();
    // Each identity byte becomes two upper-case hex digits: {0x01, 0xAB, 0xFF} gives "01ABFF".
    device.deviceId = {0x01, 0xAB, 0xFF};
    device.batteryPercent = 42;
    // Keys are compared after upper-casing, so "glext:x" is answered like "GLEXT:…"; "GLEXT"
    // without a colon and " ID" with a leading space are unknown and answer NO_DATA.
    const std::pair<const char*, const char*> cases[] = {
        {"", "WINCE"},          {"GLEXT:GL_ARB_multitexture", "0"}, {"glext:x", "0"}, {"GLEXT", "NO_DATA"},
        {"ID", "01ABFF"},       {" ID", "NO_DATA"},                 {"device", "POCKETPC"},
        {"Battery", "42"},      {"anything", "NO_DATA"},
    };
    for (auto [key, answer] : cases) EXPECT_EQ(Ask(key), answer) << key;
    BasicString key("device");
    CmdPlatformInfo(key);
    EXPECT_STREQ(key.CStr(), "DEVICE") << "the caller's key is left upper-cased";
}

TEST_F(PlatformInfo, TheDeviceKindComesFromThePlatformType) {
    auto& device = wcehost::Device();
    // Only "Smartphone" and "PocketPC" give a specific kind; "PocketPC 2003" and the empty type
    // both fall back to WINCE.
    for (auto [type, answer] : {std::pair<const char*, const char*>{"Smartphone", "SMARTPHONE"},
                                {"PocketPC", "POCKETPC"}, {"PocketPC 2003", "WINCE"}, {"", "WINCE"}}) {
        device.platformType = std::string(type);
        EXPECT_EQ(Ask("DEVICE"), answer) << type;
    }
    // A missing platform type also falls back to WINCE.
    device.absent.insert("platform-type");
    EXPECT_EQ(Ask("DEVICE"), "WINCE");
}

TEST_F(PlatformInfo, TheIdentityAndItsFailures) {
    auto& device = wcehost::Device();
    // Sixteen bytes: thirty-two hexadecimal characters.
    device.deviceId.assign(16, 0x5A);
    std::string expected;
    // Sixteen bytes of 0x5A make "5A" repeated sixteen times.
    for (int i = 0; i < 16; ++i) expected += "5A";
    EXPECT_EQ(Ask("ID"), expected);
    // Too large for the first request: the second asks for 16 bytes.
    device.deviceId.assign(600, 0x11);
    EXPECT_EQ(Ask("ID"), "FA17ED") << "neither request fits 600 bytes";
    device.deviceId.assign(10, 0x22);
    // A driver that reports more bytes than it was asked for.
    device.deviceIdReportedCount = 100000;
    EXPECT_EQ(Ask("ID").size(), 1024u) << "only the buffer's 512 bytes are read";
    device.deviceIdReportedCount.reset();
    device.absent.insert("device-id");
    EXPECT_EQ(Ask("ID"), "FA17ED");
    // With only the control call absent the answer is empty, whereas an absent identity or an
    // absent coredll.dll both give the same fixed text.
    device.absent = {"coredll.dll:kerneliocontrol"};
    EXPECT_EQ(Ask("ID"), "") << "no way to ask";
    device.absent = {"coredll.dll"};
    EXPECT_EQ(Ask("ID"), "FA17ED");
}

TEST_F(PlatformInfo, BatteryAndTime) {
    auto& device = wcehost::Device();
    device.batteryPercent = 255;
    EXPECT_EQ(Ask("BATTERY"), "255");
    device.batteryPercent = 100;
    device.absent.insert("power-status");
    // The battery answer stays "255" though batteryPercent is 100, since the power status is not
    // answered.
    EXPECT_EQ(Ask("BATTERY"), "255") << "an unanswered power status is unknown";
    // The time's format is the one every program shares.
    EXPECT_EQ(Ask("TIME").find('-'), 4u);
}

}  // namespace
