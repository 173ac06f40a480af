// Strict reading of the host layers' settings (see setting_values.h).
#include "host/common/setting_values.h"

#include <arpa/inet.h>
#include <errno.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace hostcommon {

namespace {

// Only space and tab count as blanks here; a newline or carriage return is kept and then makes the
// number parsers turn the text down.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::string> SettingText(const char* name) {
    const char* value = std::getenv(name);
    // An empty value is reported exactly like an unset one, so callers never see an empty string.
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

std::optional<long> ParseWholeNumber(std::string_view text, long min, long max) {
    // from_chars takes an optional '-' and digits, in the "C" locale, and
    // reports a value too large for long instead of clamping it.
    long value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // The first character must be a digit, or a '-' followed by a digit. This turns down leading
    // blanks, '+', a lone "-" and "-x" before from_chars sees the text.
    if (text.empty() || !(IsDigit(text.front()) || (text.front() == '-' && text.size() > 1 && IsDigit(text[1]))))
        return std::nullopt;
    auto [end, error] = std::from_chars(first, last, value);
    // The check `end != last` turns down trailing text such as "12x". A number too large for long
    // gives an error code instead of a value. For example, "300" with max 255 gives nullopt.
    if (error != std::errc{} || end != last || value < min || value > max) return std::nullopt;
    return value;
}

std::optional<std::vector<long>> ParseNumberList(std::string_view text, long min, long max) {
    std::vector<long> numbers;
    for (;;) {
        const std::size_t comma = text.find(',');
        // When no comma is left, substr(0, npos) takes the rest of the text. An empty item fails
        // after trimming, so "1,,2" and "1," are both turned down as a whole.
        std::optional<long> n = ParseWholeNumber(Trimmed(text.substr(0, comma)), min, max);
        if (!n) return std::nullopt;
        numbers.push_back(*n);
        if (comma == std::string_view::npos) return numbers;
        text.remove_prefix(comma + 1);
    }
}

std::optional<double> ParseDecimal(std::string_view text, std::uint64_t max) {
    // Digits, then optionally '.' and digits: no sign, exponent, "inf" or "nan".
    std::size_t i = 0;
    while (i < text.size() && IsDigit(text[i])) ++i;
    const std::size_t wholeEnd = i;
    bool fraction = false;
    // A text with no digits before any '.' is turned down, for example ".5" or "".
    if (wholeEnd == 0) return std::nullopt;
    if (i < text.size() && text[i] == '.') {
        const std::size_t first = ++i;
        while (i < text.size() && IsDigit(text[i])) fraction |= text[i++] != '0';
        // A '.' with no digits after it, as in "5.", is turned down.
        if (i == first) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    // The whole part decides the range exactly: 2^53 + 1 would round to 2^53.
    std::uint64_t whole = 0;
    // Only the whole part is read as an integer. Twenty or more digits overflow uint64 and come
    // back as an error.
    auto [end, error] = std::from_chars(text.data(), text.data() + wholeEnd, whole);
    // With max = 2^53, "9007199254740992.000" passes because its fraction is zero, but
    // "9007199254740992.5" fails because whole == max and fraction is true.
    if (error != std::errc{} || whole > max || (whole == max && fraction)) return std::nullopt;
    double value = 0;
    // The text was already checked to be digits with an optional fraction, so this conversion's
    // result is not inspected.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::optional<bool> ParseFlag(std::string_view text) {
    if (text == "1") return true;
    if (text == "0") return false;
    return std::nullopt;
}

std::optional<std::vector<std::string>> ParseNameList(std::string_view text, const std::vector<std::string>& allowed) {
    std::vector<std::string> names;
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs of blanks and commas are skipped together, so empty items vanish, and a text of
        // only separators yields an empty list.
        if (IsBlank(text[i]) || text[i] == ',') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !IsBlank(text[end]) && text[end] != ',') ++end;
        std::string name(text.substr(i, end - i));
        // Names are compared case-sensitively; a duplicate name is accepted and appears twice in
        // the result.
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) return std::nullopt;
        names.push_back(name);
        i = end;
    }
    return names;
}

void RefuseSetting(const char* name, const std::string& value, const std::string& expected) {
    // Standard output is flushed first so that earlier output comes before the error line when
    // both streams share a destination.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: bad setting %s=\"%s\": %s\n", program_invocation_short_name, name, value.c_str(),
                 expected.c_str());
    std::fflush(stderr);
    // _Exit runs no atexit handlers or static destructors and does not flush stdio buffers, which
    // is why both streams are flushed above.
    std::_Exit(kBadSettingStatus);
}

std::optional<double> PinnedClockSetting() {
    std::optional<std::string> text = SettingText("GAME_CLOCK_MS");
    if (!text) return std::nullopt;
    std::optional<double> start = ParseDecimal(*text, kMaxClockMs);
    if (!start) RefuseSetting("GAME_CLOCK_MS", *text, "expected milliseconds from 0 to 9007199254740992 (2^53)");
    return start;
}

void CheckNetAddressSetting() {
    std::optional<std::string> text = SettingText("GAME_NET_ADDRESS");
    if (!text) return;
    in_addr v4{};
    in6_addr v6{};
    // The text is tried as IPv4 first and then as IPv6. A host name is neither, so it is refused.
    if (::inet_pton(AF_INET, text->c_str(), &v4) != 1 && ::inet_pton(AF_INET6, text->c_str(), &v6) != 1)
        RefuseSetting("GAME_NET_ADDRESS", *text, "expected a numeric IPv4 or IPv6 address");
}

}  // namespace hostcommon
