// The text-only string functions.  Built twice: with the handheld's constants
// (double numbers, growth 512) and with the pocket device's (float numbers,
// growth 16), so the position arithmetic is checked in both number types.
#include "runtime/string/string_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// The string is built from an explicit length, so no byte of it relies on a terminator.
std::string Text(const BasicString& s) { return std::string(s.CStr(), static_cast<std::size_t>(s.Length())); }

TEST(StringFunctions, CaseCopiesChangeOnlyAsciiLetters) {
    // '@', '[', '`' and '{' sit right beside the ASCII letter ranges, and bytes 233 and 201 lie
    // above 127; only a..z and A..Z may change case.
    const char mixed[] = {'a', 'B', '9', 'z', '[', '@', '`', '{', static_cast<char>(233), static_cast<char>(201), 0};
    BasicString text(mixed);
    BasicString upper = BasicString::ToUpper(text);
    BasicString lower = BasicString::ToLower(text);
    const char upperWanted[] = {'A', 'B', '9', 'Z', '[', '@', '`', '{', static_cast<char>(233), static_cast<char>(201), 0};
    const char lowerWanted[] = {'a', 'b', '9', 'z', '[', '@', '`', '{', static_cast<char>(233), static_cast<char>(201), 0};
    EXPECT_STREQ(upper.CStr(), upperWanted);
    EXPECT_STREQ(lower.CStr(), lowerWanted);
    EXPECT_EQ(upper.Length(), text.Length());
    EXPECT_STREQ(text.CStr(), mixed) << "the source stays as it was";

    // Converting the empty string leaves it on the shared empty buffer instead of giving it its
    // own.
    BasicString empty;
    EXPECT_STREQ(BasicString::ToUpper(empty).CStr(), "");
    EXPECT_TRUE(empty.UsesSharedEmpty());
}

TEST(StringFunctions, CharacterCodes) {
    struct Case {
        BasicNumber code;
        int byte;  // -1: the empty text
    };
    const BasicNumber inf = std::numeric_limits<BasicNumber>::infinity();
    // A fraction is cut (65.9 gives 'A'), and 321 keeps its low byte 65. A low byte of 0 (from 0
    // or 256), any negative, NaN and -inf give empty text, while +inf gives 255.
    for (Case c : {Case{65, 'A'}, Case{65.9f, 'A'}, Case{321, 'A'}, Case{255, 255}, Case{0, -1}, Case{-5, -1},
                   Case{256, -1}, Case{std::numeric_limits<BasicNumber>::quiet_NaN(), -1}, Case{inf, 255},
                   Case{-inf, -1}}) {
        BasicString s = CmdCharFromCode(c.code);
        if (c.byte < 0) {
            EXPECT_EQ(s.Length(), 0) << c.code;
        } else {
            ASSERT_EQ(s.Length(), 1) << c.code;
            EXPECT_EQ(s.CharAt(0), c.byte) << c.code;
        }
    }
    // Only the first byte counts, read unsigned (0xC8 is 200); empty text gives 0.
    EXPECT_EQ(CmdCodeOfChar(BasicString()), 0);
    EXPECT_EQ(CmdCodeOfChar(BasicString("\xC8xyz")), 200);
    EXPECT_EQ(CmdCodeOfChar(BasicString("A")), 65);
}

// Each case runs through all four overloads, C text or BasicString on each side, which must agree.
TEST(StringFunctions, FindGivesTheSameAnswerInAllFourPairings) {
    struct Case {
        const char* text;
        const char* search;
        BasicNumber position;
    };
    // The empty search is found at 0, even in empty text. Matching is case-sensitive ("h" is not
    // in "Hello"), and a byte above 127 is found at its byte offset 3.
    const Case cases[] = {
        {"hello", "lo", 3},   {"hello", "xyz", -1}, {"hello", "", 0},     {"lo", "hello", -1},
        {"hello", "l", 2},    {"hello", "hello", 0}, {"", "", 0},          {"", "a", -1},
        {"aXa\xE9", "\xE9", 3}, {"Hello", "h", -1},
    };
    for (const Case& c : cases) {
        BasicString text(c.text), search(c.search);
        EXPECT_EQ(CmdFindText(c.text, c.search), c.position) << c.text << " / " << c.search;
        EXPECT_EQ(CmdFindText(c.text, search), c.position) << c.text << " / " << c.search;
        EXPECT_EQ(CmdFindText(text, c.search), c.position) << c.text << " / " << c.search;
        EXPECT_EQ(CmdFindText(text, search), c.position) << c.text << " / " << c.search;
    }
}

TEST(StringFunctions, SubstringCutsFractionsAndRangesSafely) {
    const BasicNumber nan = std::numeric_limits<BasicNumber>::quiet_NaN();
    const BasicNumber inf = std::numeric_limits<BasicNumber>::infinity();
    struct Case {
        BasicNumber start, count;
        const char* wanted;
    };
    // Start and count are cut to whole numbers (1.7 gives 1, 3.9 gives 3, 0.5 gives 0). A count
    // past the end is clipped (4, 10 gives "o"), and a start at or past the length gives "".
    // Negative values, NaN, infinities and numbers too big for an int such as 1e30 all give ""
    // rather than clipping.
    const Case cases[] = {
        {1, 3, "ell"},   {0, 2, "he"},       {4, 10, "o"},    {5, 1, ""},     {-1, 3, ""},
        {0, 0, ""},      {1.7f, 2, "el"},    {0, 5, "hello"}, {0, 1e9f, "hello"}, {2, -1, ""},
        {6, 1, ""},      {0.5f, 0.5f, ""},   {3.5f, 2, "lo"}, {1, 3.9f, "ell"},
        {nan, 2, ""},    {1, nan, ""},       {inf, 2, ""},    {1, inf, ""},   {-inf, inf, ""},
        {1, -inf, ""},   {-1e30f, 1e30f, ""}, {1e30f, 1, ""},
    };
    BasicString hello("hello");
    for (const Case& c : cases) {
        BasicString part = CmdSubstring(hello, c.start, c.count);
        EXPECT_EQ(Text(part), c.wanted) << c.start << ", " << c.count;
    }
    // A default string, with no characters at all, also gives empty text.
    EXPECT_EQ(Text(CmdSubstring(BasicString(), 0, 3)), "");
    EXPECT_STREQ(hello.CStr(), "hello");
}

// Replacing changes the text argument in place and returns a copy of the result, while the search
// and replacement texts stay as they were.
TEST(StringFunctions, ReplaceChangesTheTextAndReturnsACopy) {
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        const char* wanted;
    };
    // Matches are found left to right without overlap, and the scan resumes after the inserted
    // text. So "aaaa" by "aa" gives "bb", and "abb" by "ab" with "xa" gives "xab" without matching
    // the new "ab". An empty search changes nothing.
    const Case cases[] = {
        {"banana", "a", "bb", "bbbnbbnbb"},
        {"abcabc", "bc", "XY", "aXYaXY"},
        {"abb", "ab", "xa", "xab"},
        {"aaaa", "aa", "b", "bb"},
        {"aaa", "a", "aa", "aaaaaa"},  // inserted text is not searched again
        {"abab", "ab", "", ""},
        {"hello", "xyz", "Q", "hello"},
        {"hello", "", "Q", "hello"},
        {"", "a", "b", ""},
        {"hello", "hello", "bye", "bye"},
        {"a.b.c", ".", "\\", "a\\b\\c"},
    };
    for (const Case& c : cases) {
        BasicString text(c.text), search(c.search), replacement(c.replacement);
        BasicString result = CmdReplaceText(text, search, replacement);
        EXPECT_EQ(Text(result), c.wanted) << c.text;
        EXPECT_EQ(Text(text), c.wanted) << c.text << ": the text itself holds the replacement";
        EXPECT_STREQ(search.CStr(), c.search);
        EXPECT_STREQ(replacement.CStr(), c.replacement);
    }
}

// The operands alias the text being changed: the result must use them as they were before the
// change. For example "ab" with "b" replaced by "ab" gives "aab".
TEST(StringFunctions, ReplaceWithTheTextAsItsOwnOperand) {
    BasicString text("abc");
    EXPECT_EQ(Text(CmdReplaceText(text, text, BasicString("x"))), "x");
    BasicString doubled("ab");
    EXPECT_EQ(Text(CmdReplaceText(doubled, BasicString("b"), doubled)), "aab");
    BasicString same("ab");
    EXPECT_EQ(Text(CmdReplaceText(same, same, same)), "ab");
}

// 700 bytes of 'a' become 1400 bytes, well past the growth step in both builds. The capacity must
// exceed the length to leave room for the terminator.
TEST(StringFunctions, ReplaceAcrossTheGrowthStep) {
    std::string many(700, 'a');
    BasicString text(many.c_str());
    BasicString result = CmdReplaceText(text, BasicString("a"), BasicString("<>"));
    ASSERT_EQ(result.Length(), 1400);
    EXPECT_EQ(Text(result), [] {
        std::string s;
        for (int i = 0; i < 700; ++i) s += "<>";
        return s;
    }());
    EXPECT_GT(result.Capacity(), 1400u);
}

TEST(StringFunctions, TrimTrailingControlBytes) {
    struct Case {
        const char* text;
        const char* wanted;
    };
    // Only bytes below space at the end are removed: "a \t" keeps its space, a leading newline
    // stays, and byte 0xC8 is not treated as a control byte.
    for (Case c : {Case{"line\r\n", "line"}, Case{"\r\n\t\x01", ""}, Case{"a \t", "a "}, Case{"x\xC8", "x\xC8"},
                   Case{"\na", "\na"}, Case{"", ""}}) {
        BasicString s(c.text);
        s.TrimTrailingControl();
        EXPECT_EQ(Text(s), c.wanted) << c.text;
    }
    BasicString empty;
    empty.TrimTrailingControl();
    EXPECT_TRUE(empty.UsesSharedEmpty());
}

TEST(StringFunctions, BackslashesBecomeSlashesInPlace) {
    BasicString path("C:\\games\\plok\\");
    path.BackslashToSlash();
    // The change is done in place, so the length stays 14.
    EXPECT_STREQ(path.CStr(), "C:/games/plok/");
    EXPECT_EQ(path.Length(), 14);
    BasicString empty;
    empty.BackslashToSlash();
    EXPECT_TRUE(empty.UsesSharedEmpty());
}

TEST(StringFunctions, HexTextOfBytes) {
    const unsigned char bytes[] = {0, 15, 171, 255, 0x10};
    // Each byte becomes two uppercase hex digits, for example 171 as "AB".
    EXPECT_STREQ(CmdHexOfBytes(bytes, 3).CStr(), "000FAB");
    BasicString all = CmdHexOfBytes(bytes, 5);
    EXPECT_STREQ(all.CStr(), "000FABFF10");
    EXPECT_EQ(all.Length(), 10);
    EXPECT_EQ(CmdHexOfBytes(bytes, 0).Length(), 0);
    // A zero or negative count gives empty text, and a null buffer with count 0 reads nothing.
    EXPECT_EQ(CmdHexOfBytes(bytes, -4).Length(), 0);
    EXPECT_EQ(CmdHexOfBytes(nullptr, 0).Length(), 0);
}

TEST(StringFunctions, CharacterSetScans) {
    struct Case {
        const char* text;
        const char* set;
        std::ptrdiff_t in, notIn;
    };
    // The first index is the first byte in the set and the second the first byte outside it, each
    // kNoPosition when there is none. An empty set matches nothing, so every text starts outside
    // it at 0.
    const Case cases[] = {
        {"ab,c", ",", 2, 0},  {",,a", ",", 0, 2},      {",,", ",", 0, kNoPosition},
        {"", ",", kNoPosition, 0}, {"abc", "", kNoPosition, 0}, {"a;b,c", ",;", 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindCharInSet(c.text, c.set), c.in) << c.text;
        EXPECT_EQ(FindCharNotInSet(c.text, c.set), c.notIn) << c.text;
    }
}

}  // namespace
