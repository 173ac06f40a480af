// The text type built with the pocket device's constants: growth step 16,
// float numbers.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "runtime/string/number_text.h"
#include "runtime/string/text_concat.h"

namespace {

// Every test below assumes float numbers; compilation stops otherwise.
static_assert(std::is_same_v<BasicNumber, float>);

TEST(BasicStringWinCE, GrowthStepIs16) {
    struct Case {
        std::size_t length;
        unsigned capacity;
    };
    // The same rule with step 16: 15 → 16, 16 → 32, 32 → 48.
    for (Case c : {Case{0, 16}, Case{15, 16}, Case{16, 32}, Case{31, 32}, Case{32, 48}}) {
        std::string text(c.length, 'x');
        BasicString s(text.c_str());
        EXPECT_EQ(s.Capacity(), c.capacity) << c.length;
    }
}

TEST(BasicStringWinCE, NumberTextsReserveTheirRoomInSteps) {
    BasicString s = NumberToString(2.5);
    EXPECT_STREQ(s.CStr(), "2.5");
    EXPECT_EQ(s.Capacity(), 80u);  // 64 rounded down to a multiple of 16, plus 16
    // Width 8 with 2 decimals pads to "    3.14", and its buffer is 17 steps of 16.
    BasicString f = CmdFormatNumber(8, 2, 3.14159f);
    EXPECT_STREQ(f.CStr(), "    3.14");
    EXPECT_EQ(f.Capacity(), 272u);
}

TEST(BasicStringWinCE, JoiningGrowsAcrossSmallSteps) {
    BasicString a(std::string(15, 'a').c_str());
    // 16 characters need 17 bytes, one more than the first step of 16, so the result takes 32.
    BasicString r = ConcatStringText(a, "b");
    EXPECT_EQ(r.Length(), 16);
    EXPECT_EQ(r.Capacity(), 32u);
}

}  // namespace
