/*
 * Checks how numbers become text and how text becomes numbers. Doubles print with at most 10
 * significant digits, with no leading zero before the point and no trailing zeros. Values too
 * small or too large for that form switch to exponent form with nine decimals, and inf, nan and -0
 * get fixed spellings. Floats are widened before printing and ints print through %d. It also
 * covers the prefix reading of text and CmdFormatNumber with its width and decimals, whose results
 * are sized to fit the text.
 */
#include "runtime/string/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

TEST(NumberText, TableOfValues) {
    struct Case {
        double value;
        const char* text;
    };
    // .0001 still prints in fixed form but .00001 switches to the exponent. 9999999999.4 rounds to
    // ten digits and fits, while 9999999999.5 rounds up to eleven digits and so takes the exponent
    // form.
    const Case cases[] = {
        {0, "0"},
        {1, "1"},
        {-1, "-1"},
        {0.5, ".5"},
        {-0.5, "-.5"},
        {0.1, ".1"},
        {-0.001, "-.001"},
        {0.0001, ".0001"},
        {0.00001, "1.000000000e-05"},
        {1.0 / 3.0, ".3333333333"},
        {2.5, "2.5"},
        {10, "10"},
        {150, "150"},
        {-1234.5678, "-1234.5678"},
        {3.14159265358979, "3.141592654"},
        {1000000000, "1000000000"},
        {9999999999, "9999999999"},
        {9999999999.4, "9999999999"},
        {9999999999.5, "1.000000000e+10"},
        {9999999999.9, "1.000000000e+10"},
        {10000000000.0, "1.000000000e+10"},
        {100000000000.0, "1.000000000e+11"},
        {1e20, "1.000000000e+20"},
        {1e100, "1.000000000e+100"},
        {-2.5e-7, "-2.500000000e-07"},
        {0.999999999999, "1"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-0.0, "0"},
    };
    for (const Case& c : cases) {
        BasicString s = NumberToString(c.value);
        EXPECT_STREQ(s.CStr(), c.text) << "value " << c.value;
        // Every converted result is expected to have 512 bytes of capacity, whatever its length.
        EXPECT_EQ(s.Capacity(), 512u);
        BasicString t("previous");
        // Assigning a number to a string that already holds text must replace that text
        // completely.
        t.AssignNumber(c.value);
        EXPECT_STREQ(t.CStr(), c.text);
    }
}

TEST(NumberText, FloatWidensExactlyFirst) {
    // 0.1f widens to 0.100000001490116..., so ten significant digits give .1000000015 instead of
    // .1.
    EXPECT_STREQ(FloatToString(0.1f).CStr(), ".1000000015");
    BasicString s;
    s.AssignFloat(2.5f);
    EXPECT_STREQ(s.CStr(), "2.5");
}

TEST(NumberText, IntegersUsePercentD) {
    EXPECT_STREQ(IntToString(-5).CStr(), "-5");
    EXPECT_STREQ(IntToString(0).CStr(), "0");
    EXPECT_STREQ(IntToString(2147483647).CStr(), "2147483647");
    BasicString s("x");
    s.AssignInt(-2147483647 - 1);
    EXPECT_STREQ(s.CStr(), "-2147483648");
}

TEST(NumberText, TextLength) {
    // The length is that of the printed text: ".5" has 2 characters and "1.000000000e+20" has 15.
    EXPECT_EQ(NumberTextLength(0.5), 2.0);
    EXPECT_EQ(NumberTextLength(1e20), 15.0);
}

TEST(NumberText, ReadingTexts) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {{"12abc", 12},   {"", 0},    {"  7", 7},  {"1e3", 1000}, {"0x10", 16},
                          {"1,5", 1},      {"abc", 0}, {"+3.5", 3.5}, {"-0", 0}};
    for (const Case& c : cases) {
        BasicString s(c.text);
        EXPECT_EQ(s.ToNumber(), c.value) << c.text;
    }
    EXPECT_TRUE(std::isinf(BasicString("1e999").ToNumber()));
    EXPECT_TRUE(std::isnan(BasicString("nan").ToNumber()));
}

TEST(FormatNumber, WidthsAndDecimals) {
    struct Case {
        double width, decimals, value;
        const char* text;
    };
    // A negative width pads on the right. A fractional width is cut, so 2.9 acts as 2, and
    // negative decimals act as 0, so 2.5 prints as "2". NaN loses its sign.
    const Case cases[] = {
        {8, 2, 3.14159, "    3.14"}, {2, 0, 9, " 9"},          {0, 3, 2.5, "2.500"},
        {-6, 1, 3.14159, "3.1   "},   {2.9, 0, 7, " 7"},         {3, -2, 2.5, "  2"},
        {5, 1, std::numeric_limits<double>::quiet_NaN(), "  nan"},
        {-5, 1, -std::numeric_limits<double>::quiet_NaN(), "nan  "},
    };
    for (const Case& c : cases) {
        BasicString s = CmdFormatNumber(c.width, c.decimals, c.value);
        EXPECT_STREQ(s.CStr(), c.text) << c.width << " " << c.decimals << " " << c.value;
        EXPECT_EQ(s.Capacity(), 512u);
    }
}

TEST(FormatNumber, ResultIsSizedToTheText) {
    // 600 characters do not fit the usual 512-byte buffer.
    BasicString wide = CmdFormatNumber(600, 0, 1);
    EXPECT_EQ(wide.Length(), 600);
    EXPECT_EQ(wide.CStr()[599], '1');
    // 1e300 has 301 integer digits, and with the point and 2 decimals that makes 304 characters.
    BasicString big = CmdFormatNumber(0, 2, 1e300);
    EXPECT_EQ(big.Length(), 304);
    EXPECT_EQ(std::string(big.CStr()).substr(0, 4), "1000");
}

}  // namespace
