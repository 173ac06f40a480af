/*
 * Joins two operands, left then right, for each pairing of BasicString, C text, int, float and
 * number, and appends in place with chainable calls. The operands themselves are never changed.
 * Numbers are printed without a leading zero before the point, and a float shows its widened
 * binary value. Result buffers are sized in steps of 512, so the growth boundary decides the
 * capacity.
 */
#include "runtime/string/text_concat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Concat, EveryPairingJoinsLeftThenRight) {
    BasicString s("ab");
    EXPECT_STREQ(ConcatStrings(s, s).CStr(), "abab");
    EXPECT_STREQ(ConcatTextString("x", s).CStr(), "xab");
    EXPECT_STREQ(ConcatIntString(-5, s).CStr(), "-5ab");
    // The number text drops the zero before the point: 0.5 is ".5".
    EXPECT_STREQ(ConcatFloatString(0.5f, s).CStr(), ".5ab");
    EXPECT_STREQ(ConcatNumberString(150.0, s).CStr(), "150ab");
    EXPECT_STREQ(ConcatStringText(s, "px").CStr(), "abpx");
    EXPECT_STREQ(ConcatTexts("a", "b").CStr(), "ab");
    EXPECT_STREQ(ConcatIntText(-5, "px").CStr(), "-5px");
    EXPECT_STREQ(ConcatFloatText(2.5f, "!").CStr(), "2.5!");
    EXPECT_STREQ(ConcatNumberText(0.25, "s").CStr(), ".25s");
    EXPECT_STREQ(ConcatStringInt(s, 0).CStr(), "ab0");
    EXPECT_STREQ(ConcatStringFloat(s, 1.5f).CStr(), "ab1.5");
    EXPECT_STREQ(ConcatStringNumber(s, -1234.5678).CStr(), "ab-1234.5678");
    EXPECT_STREQ(ConcatTextInt("n", 42).CStr(), "n42");
    // 0.1f widened to double is about 0.10000000149, shown here with ten digits after the point as
    // ".1000000015", while the double 0.1 prints as ".1".
    EXPECT_STREQ(ConcatTextFloat("x", 0.1f).CStr(), "x.1000000015");
    EXPECT_STREQ(ConcatTextNumber("x", 0.1).CStr(), "x.1");
    EXPECT_STREQ(ConcatTextNumber("SCORE: ", 150.0).CStr(), "SCORE: 150");
    EXPECT_STREQ(s.CStr(), "ab");  // operands never change
}

TEST(Concat, EmptyTexts) {
    BasicString r = ConcatTexts("", "");
    EXPECT_EQ(r.Length(), 0);
    EXPECT_STREQ(r.CStr(), "");
    BasicString e;
    BasicString seven = ConcatStringInt(e, 7);
    EXPECT_STREQ(seven.CStr(), "7");
    // Even a one-byte result gets a buffer of one full growth step, 512.
    EXPECT_EQ(seven.Capacity(), 512u);
}

TEST(Concat, BufferSizesAtTheGrowthBoundary) {
    BasicString left511(std::string(511, 'a').c_str());
    BasicString r = ConcatStringText(left511, "b");
    EXPECT_EQ(r.Length(), 512);
    // 512 bytes plus the terminator need 513, which rounds up to two steps, 1024; the 511-byte
    // result below fits in 512.
    EXPECT_EQ(r.Capacity(), 1024u);

    BasicString left510(std::string(510, 'a').c_str());
    BasicString q = ConcatStringText(left510, "b");
    EXPECT_EQ(q.Length(), 511);
    EXPECT_EQ(q.Capacity(), 512u);
}

TEST(Concat, InPlaceAppends) {
    BasicString s("x");
    s.AppendNumber(2.5);
    EXPECT_STREQ(s.CStr(), "x2.5");
    // Each append returns the string itself, so the calls chain.
    s.AppendInt(-3).AppendFloat(0.5f).AppendText("!");
    EXPECT_STREQ(s.CStr(), "x2.5-3.5!");
}

}  // namespace
