/*
 * Checks that comparing text with a number reads the text as a number and then compares
 * numerically, whichever side the text is on and whether it is a BasicString or a C string. The
 * reading takes the longest numeric prefix, skipping leading spaces and accepting signs, exponents
 * and hex, so unreadable text counts as 0. Float operands are widened to double before the
 * comparison, and text that reads as NaN makes every comparison false except not-equal.
 * CompareTextNumber gives -1, 0 or 1, and it answers 0 for NaN as well as for equal values.
 */
#include "runtime/string/mixed_compare.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(MixedCompare, TextsAreReadAsNumbers) {
    struct Case {
        const char* text;
        double number;
        bool equal;
    };
    // "1,5" reads as 1 because the comma ends the number, and "" and "abc" both read as 0, so each
    // of them equals 0.
    const Case cases[] = {{"", 0, true},       {"abc", 0, true},  {"12abc", 12, true}, {"  7", 7, true},
                          {"1e3", 1000, true}, {"0x10", 16, true}, {"+3.5", 3.5, true}, {"1,5", 1, true},
                          {"12.0", 12, true},  {"-0", 0, true},    {"12", 13, false}};
    for (const Case& c : cases) {
        BasicString s(c.text);
        EXPECT_EQ(MixedEqual(s, c.number), c.equal ? 1.0 : 0.0) << c.text;
        EXPECT_EQ(MixedEqual(c.text, c.number), c.equal ? 1.0 : 0.0) << c.text;
        EXPECT_EQ(MixedEqual(c.number, s), c.equal ? 1.0 : 0.0) << c.text;
        EXPECT_EQ(MixedNotEqual(s, c.number), c.equal ? 0.0 : 1.0) << c.text;
    }
    // An int on the number side must give the same result as a double.
    EXPECT_EQ(MixedEqual(BasicString("12abc"), 12), 1.0);  // int pairing
    // Text that overflows reads as infinity, so it equals infinity.
    EXPECT_EQ(MixedEqual(BasicString("1e999"), std::numeric_limits<double>::infinity()), 1.0);
}

TEST(MixedCompare, FloatWidensBeforeComparing) {
    // Text "0.1" reads as the double 0.1, which is not the widened float 0.100000001490116..., so
    // the two are unequal.
    EXPECT_EQ(MixedEqual(0.1f, "0.1"), 0.0);
    EXPECT_EQ(MixedLess("0.1", 0.1f), 1.0);  // 0.1 < 0.100000001490116...
    EXPECT_EQ(MixedEqual(BasicString("0.5"), 0.5f), 1.0);
}

TEST(MixedCompare, OperandOrderIsKept) {
    EXPECT_EQ(MixedLess(5, "10"), 1.0);
    EXPECT_EQ(MixedLess("10", 5), 0.0);
    EXPECT_EQ(MixedGreater("10", 5), 1.0);
    EXPECT_EQ(MixedGreaterEqual(5.0, BasicString("10")), 0.0);
}

TEST(MixedCompare, EqualValuesAndNaN) {
    BasicString s("4");
    EXPECT_EQ(MixedLessEqual(s, 4), 1.0);
    EXPECT_EQ(MixedGreaterEqual(s, 4), 1.0);
    EXPECT_EQ(MixedLess(s, 4), 0.0);
    EXPECT_EQ(MixedGreater(s, 4), 0.0);

    BasicString nan("nan");
    for (double v : {0.0, 1.0, -5.0}) {
        EXPECT_EQ(MixedNotEqual(nan, v), 1.0);
        EXPECT_EQ(MixedEqual(nan, v), 0.0);
        EXPECT_EQ(MixedLess(nan, v), 0.0);
        EXPECT_EQ(MixedGreater(nan, v), 0.0);
        EXPECT_EQ(MixedLessEqual(nan, v), 0.0);
        EXPECT_EQ(MixedGreaterEqual(nan, v), 0.0);
    }
    BasicNumber one = 1;
    // NaN text answers 0, the same as equal text, so a 0 from this call does not prove equality.
    EXPECT_EQ(CompareTextNumber(nan, one), 0);
    EXPECT_EQ(CompareTextNumber(BasicString("inf"), one), 1);
    EXPECT_EQ(CompareTextNumber(BasicString("-3"), one), -1);
    EXPECT_EQ(CompareTextNumber(BasicString("1"), one), 0);
}

}  // namespace
