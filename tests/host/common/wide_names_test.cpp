// Byte-wise names across the Windows-like system interfaces.
#include "host/common/wide_names.h"

#include <gtest/gtest.h>

namespace {

using namespace hostcommon;

// Widens every byte value from 1 to 255 and narrows the result back, so each byte must become
// exactly one unit and the round trip must give the same string; byte 0 is not included.
TEST(WideNames, EveryByteIsOneUnitBothWays) {
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::u16string wide = WidenBytes(all);
    ASSERT_EQ(wide.size(), 255u);
    EXPECT_EQ(wide[0], 1);
    EXPECT_EQ(wide[0xE8 - 1], 0xE8) << "no code page: a high byte keeps its value";
    EXPECT_EQ(NarrowUnits(wide), all);
    // Narrowing keeps the low byte of a unit outside 8 bits.
    const char16_t units[] = {u'A', 0x0142, 0x20AC, 0};
    // Only the low byte of each unit is kept: 0x0142 gives 0x42 and 0x20AC gives 0xAC, and the
    // zero unit ends the read, so three bytes come back.
    EXPECT_EQ(NarrowUnits(units), std::string("A\x42\xAC"));
    EXPECT_EQ(NarrowUnits(static_cast<const char16_t*>(nullptr)), "");
    EXPECT_EQ(UnitLength(units), 3u);
}

// Capacity counts the terminator too: "abc" needs 4 units and fits in 4, while "abcd" needs 5 and
// is refused, with an empty string left behind rather than a cut one.
TEST(WideNames, FixedBuffersRefuseWhatDoesNotFitWithItsTerminator) {
    char16_t wide[4];
    EXPECT_TRUE(WidenInto("abc", wide, 4));
    EXPECT_EQ(NarrowUnits(wide), "abc");
    EXPECT_FALSE(WidenInto("abcd", wide, 4));
    EXPECT_EQ(wide[0], 0) << "refused, not cut";
    EXPECT_TRUE(WidenInto(nullptr, wide, 4));
    EXPECT_EQ(wide[0], 0);
    // With capacity 0 there is no room even for the terminator, so an empty source is refused too.
    EXPECT_FALSE(WidenInto("", wide, 0));

    // The same rule holds narrowing into 3 chars: "xy" plus its terminator fits, while "xyz" needs
    // 4 and leaves "".
    char narrow[3];
    const char16_t two[] = {u'x', u'y', 0}, three[] = {u'x', u'y', u'z', 0};
    EXPECT_TRUE(NarrowInto(two, narrow, 3));
    EXPECT_STREQ(narrow, "xy");
    EXPECT_FALSE(NarrowInto(three, narrow, 3));
    EXPECT_STREQ(narrow, "");
}

}  // namespace
