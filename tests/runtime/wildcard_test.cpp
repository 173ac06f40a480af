// MatchWildcard: stars with backtracking, '?' that never takes a '.', and
// letters compared without regard to ASCII case.
#include "files/wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row gives a pattern, a name and the expected 0 or 1. Letters fold only within ASCII: "[a]"
// matches "[A]", but 0xC9 against 0xE9, and '@' against '`', stay distinct even though each pair
// also differs by 0x20.
TEST(MatchWildcard, PatternsAgainstNames) {
    struct Case {
        const char* pattern;
        const char* text;
        int match;
    };
    const Case cases[] = {
        {"*.bmp", "A.BMP", 1},     {"*.bmp", "b.bmp", 1},     {"*.bmp", "c.wav", 0},
        {"*.BMP", "sprite.bmp", 1}, {"*.bmp", "x.bmp.bak", 0}, {"*.bmp", ".bmp", 1},
        {"a?c", "abc", 1},          {"a?c", "a.c", 0},         {"a?c", "ac", 0},
        {"a?c", "abbc", 0},         {"?", ".", 0},             {"?", "", 0},
        {"*", "", 1},               {"*", "anything.at.all", 1}, {"**", "x", 1},
        {"", "", 1},                {"", "a", 0},              {"a*", "a", 1},
        {"a*", "ba", 0},            {"*.*", "abc", 0},         {"*.*", "a.b", 1},
        {"*.*", ".", 1},            {"*a*b", "xaybzb", 1},     {"*a*b", "xaybz", 0},
        {"a*b*c", "aXbYbZc", 1},    {"*ab", "aab", 1},         {"*ab", "abab", 1},
        {"*?", "a.", 0},            {"*?", "a.b", 1},          {"*x*", "aaaaxbbbb", 1},
        {"[a]", "[A]", 1},          {"\xC9", "\xE9", 0},       {"@", "`", 0},
        {"readme", "README", 1},    {"read", "readme", 0},     {"*me", "readme", 1},
    };
    // The message quotes both strings, so a failing row can be told apart from its neighbours.
    for (const Case& c : cases)
        EXPECT_EQ(MatchWildcard(c.pattern, c.text), c.match) << "\"" << c.pattern << "\" vs \"" << c.text << "\"";
}

TEST(MatchWildcard, ManyStarsOverALongName) {
    // A name that nearly matches makes the last star try every split of it.
    std::string text(4000, 'a');
    // Eight stars must fail against 4000 'a's with no 'b', and succeed once a 'b' is appended. The
    // answer must stay right after backtracking over a long name.
    std::string pattern = "*a*a*a*a*a*a*a*a*b";
    EXPECT_EQ(MatchWildcard(pattern.c_str(), text.c_str()), 0);
    text += "b";
    EXPECT_EQ(MatchWildcard(pattern.c_str(), text.c_str()), 1);
}

}  // namespace
