// The engine's number text and text-to-number reading.
//
// The digits are those of the C standard's "%#.10g": the exponent X of the value
// rounded to 10 significant digits picks fixed notation (-4 <= X < 10) or
// exponential notation.  The choice is made here from a "%.9e" conversion rather
// than left to the C library's %g, which prints values just below 1e10 as
// "1.e+10" instead of the standard's "1.000000000e+10".
#include "runtime/string/number_text.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "runtime/numeric_convert.h"

namespace {

// The "C" locale, so that number texts never depend on the environment.
locale_t CLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

// Writes v the way the alternate-form %g does at precision p (>= 1).
void WriteAlternateG(double v, int p, char* out, std::size_t size) {
    if (std::isnan(v)) {
        std::snprintf(out, size, "nan");
        return;
    }
    if (std::isinf(v)) {
        std::snprintf(out, size, v < 0 ? "-inf" : "inf");
        return;
    }
    char probe[64];
    std::snprintf(probe, sizeof probe, "%.*e", p - 1, v);
    const char* e = std::strchr(probe, 'e');
    int x = e ? std::atoi(e + 1) : 0;
    if (x >= -4 && x < p) {
        std::snprintf(out, size, "%#.*f", p - 1 - x, v);
    } else {
        std::snprintf(out, size, "%.*e", p - 1, v);
        if (p == 1) {
            // The alternate form keeps the point even with no digits after it.
            char* ep = std::strchr(out, 'e');
            if (ep) {
                std::memmove(ep + 1, ep, std::strlen(ep) + 1);
                *ep = '.';
            }
        }
    }
}

void RemoveAt(char* p) { std::memmove(p, p + 1, std::strlen(p + 1) + 1); }

}  // namespace

char* FormatNumberText(double v, int precision, char* buffer) {
    if (precision < 1) precision = 1;
    if (precision > 17) precision = 17;
    if (v == 0.0) v = 0.0;          // negative zero prints as zero
    if (std::isnan(v)) v = NAN;     // never "-nan"
    WriteAlternateG(v, precision, buffer, static_cast<std::size_t>(32 + precision));

    char* s = buffer[0] == '-' ? buffer + 1 : buffer;
    if (s[0] == '0' && s[1] == '.') RemoveAt(s);

    char* q;
    char* e = std::strchr(buffer, 'e');
    if (!e) {
        std::size_t len = std::strlen(buffer);
        while (len > 2 && buffer[len - 1] == '0') buffer[--len] = 0;
        q = buffer + len;
    } else {
        q = e;
    }
    if (q != buffer && q[-1] == '.') RemoveAt(q - 1);
    return buffer;
}

namespace {

void WriteNumberInto(BasicString& s, double v) {
    char* buffer = s.Buffer(64);
    FormatNumberText(v, 10, buffer);
    std::size_t len = std::strlen(buffer);
    if (std::strcmp(buffer, ".0") == 0) {
        std::strcpy(buffer, "0");
    } else if (len > 0 && buffer[len - 1] == '.') {
        buffer[len - 1] = 0;
    }
    s.Recount();
}

void WriteIntInto(BasicString& s, std::int32_t v) {
    char* buffer = s.Buffer(64);
    std::snprintf(buffer, 64, "%d", static_cast<int>(v));
    s.Recount();
}

}  // namespace

BasicString NumberToString(double value) {
    BasicString s;
    WriteNumberInto(s, value);
    return s;
}

BasicString FloatToString(float value) { return NumberToString(static_cast<double>(value)); }

BasicString IntToString(std::int32_t value) {
    BasicString s;
    WriteIntInto(s, value);
    return s;
}

void BasicString::AssignNumber(double value) { WriteNumberInto(*this, value); }
void BasicString::AssignFloat(float value) { WriteNumberInto(*this, static_cast<double>(value)); }
void BasicString::AssignInt(std::int32_t value) { WriteIntInto(*this, value); }

BasicNumber NumberTextLength(double value) {
    BasicString s = NumberToString(value);
    return static_cast<BasicNumber>(static_cast<std::uint32_t>(s.Length()));
}

double TextToNumber(const char* text) noexcept {
    return strtod_l(text, nullptr, CLocale());
}

BasicNumber BasicString::ToNumber() const noexcept {
    return static_cast<BasicNumber>(TextToNumber(CStr()));
}

BasicString CmdFormatNumber(BasicNumber width, BasicNumber decimals, BasicNumber value) {
    BasicString s;
    int w = conv::ToInt(width);
    int d = conv::ToInt(decimals);
    if (d < 0) d = 0;
    if (w == INT32_MIN) w = INT32_MIN + 1;  // its magnitude must fit the format's int
    double v = static_cast<double>(value);
    if (std::isnan(v)) v = NAN;
    char format[48];
    std::snprintf(format, sizeof format, "%%%d.%df", w, d);
    int needed = std::snprintf(nullptr, 0, format, v);
    if (needed <= 0) {
        s.Reserve(256);
        return s;
    }
    std::uint32_t room = static_cast<std::uint32_t>(needed) < 256u ? 256u : static_cast<std::uint32_t>(needed);
    char* buffer = s.Buffer(static_cast<int>(room));
    std::snprintf(buffer, static_cast<std::size_t>(needed) + 1, format, v);
    s.Recount();
    return s;
}
