// The string functions that work on texts alone: case copies, character codes,
// search, substrings, replacement, trimming, separators and hexadecimal text.
// Every text is read up to its first NUL, bytes are compared as unsigned
// values, and numbers that stand for positions are cut toward zero through the
// engine's one conversion (numeric_convert.h), so no argument can reach an
// undefined cast.  The split lives in text_split.cpp (it needs the arrays), the
// working directory in working_dir_text.cpp (it asks the platform).
#include "runtime/string/string_functions.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "runtime/numeric_convert.h"

namespace {

// Changes the bytes in [from, to] to their counterpart in the other case, up to
// the first NUL.
void ShiftLetters(char* text, char from, char to, int shift) noexcept {
    if (!text) return;
    for (; *text != 0; ++text)
        if (*text >= from && *text <= to) *text = static_cast<char>(*text + shift);
}

BasicNumber FindIn(const char* text, const char* search) noexcept {
    if (*search == 0) return 0;
    const char* hit = std::strstr(text, search);
    return hit ? static_cast<BasicNumber>(hit - text) : BasicNumber(-1);
}

}  // namespace

// ---- members of BasicString ---------------------------------------------------

BasicString BasicString::ToLower(const BasicString& text) {
    BasicString result(text);
    ShiftLetters(result.text_, 'A', 'Z', 'a' - 'A');
    return result;
}

BasicString BasicString::ToUpper(const BasicString& text) {
    BasicString result(text);
    ShiftLetters(result.text_, 'a', 'z', 'A' - 'a');
    return result;
}

void BasicString::TrimTrailingControl() noexcept {
    while (length_ != 0 && static_cast<unsigned char>(text_[length_ - 1]) < 32) {
        text_[length_ - 1] = 0;
        --length_;
    }
}

void BasicString::BackslashToSlash() noexcept {
    if (!text_) return;
    for (char* c = text_; *c != 0; ++c)
        if (*c == '\\') *c = '/';
}

// ---- character codes -------------------------------------------------------

BasicString CmdCharFromCode(BasicNumber code) {
    const char text[2] = {static_cast<char>(conv::ToUInt(code) & 0xFFu), 0};
    return BasicString::FromText(text);
}

BasicNumber CmdCodeOfChar(const BasicString& text) {
    return static_cast<BasicNumber>(static_cast<unsigned char>(text.CStr()[0]));
}

// ---- search ----------------------------------------------------------------

BasicNumber CmdFindText(const char* text, const char* search) noexcept { return FindIn(text, search); }
BasicNumber CmdFindText(const char* text, const BasicString& search) noexcept {
    return FindIn(text, search.CStr());
}
BasicNumber CmdFindText(const BasicString& text, const char* search) noexcept {
    return FindIn(text.CStr(), search);
}
BasicNumber CmdFindText(const BasicString& text, const BasicString& search) noexcept {
    return FindIn(text.CStr(), search.CStr());
}

std::ptrdiff_t FindCharInSet(const char* text, const char* set) noexcept {
    std::size_t n = std::strcspn(text, set);
    return text[n] != 0 ? static_cast<std::ptrdiff_t>(n) : kNoPosition;
}

std::ptrdiff_t FindCharNotInSet(const char* text, const char* set) noexcept {
    if (*text == 0) return 0;
    std::size_t n = std::strspn(text, set);
    return text[n] != 0 ? static_cast<std::ptrdiff_t>(n) : kNoPosition;
}

// ---- substrings and replacement -----------------------------------------------

BasicString CmdSubstring(const BasicString& text, BasicNumber start, BasicNumber count) {
    BasicString result;
    // A NaN or infinite argument names no place in the text.
    if (!std::isfinite(start) || !std::isfinite(count)) return result;
    const BasicNumber length = text.LengthAsNumber();
    // A part that runs past the end is cut at the end.
    if (conv::ToUInt(start + count) > text.LengthField()) count = length - start;
    if (count <= 0 || start > length || start < 0) return result;
    result.AssignText(text.CStr() + conv::ToUInt(start));
    result.Truncate(conv::ToUInt(count));
    return result;
}

BasicString CmdReplaceText(BasicString& text, const BasicString& search, const BasicString& replacement) {
    // Own copies: the search text or the replacement may be the text itself.
    const BasicString find(search);
    const BasicString with(replacement);
    const std::size_t f = std::strlen(find.CStr());
    const std::size_t r = std::strlen(with.CStr());
    if (f == 0 || text.Length() == 0) return text;

    if (f == r) {
        // Same length: the matches are overwritten where they stand.
        char* buffer = text.Buffer(text.Length());
        for (char* at = std::strstr(buffer, find.CStr()); at; at = std::strstr(at + r, find.CStr()))
            std::memcpy(at, with.CStr(), r);
        return text;
    }

    // Different lengths: measure the new text, then write it once.  Matches are
    // taken left to right in the original text, so inserted text is never
    // searched again.
    const char* source = text.CStr();
    std::uint64_t newLength = std::strlen(source);
    for (const char* at = std::strstr(source, find.CStr()); at; at = std::strstr(at + f, find.CStr()))
        newLength = newLength - f + r;
    if (newLength >= 0xFFFFFFFFull) throw std::bad_alloc();

    BasicString rebuilt;
    rebuilt.Reserve(static_cast<std::uint32_t>(newLength));
    char* out = rebuilt.Buffer(0);
    const char* rest = source;
    for (const char* at = std::strstr(rest, find.CStr()); at; at = std::strstr(rest, find.CStr())) {
        std::memcpy(out, rest, static_cast<std::size_t>(at - rest));
        out += at - rest;
        std::memcpy(out, with.CStr(), r);
        out += r;
        rest = at + f;
    }
    std::size_t tail = std::strlen(rest);
    std::memcpy(out, rest, tail);
    out[tail] = 0;
    rebuilt.SetLengthUnchecked(static_cast<std::uint32_t>(newLength));
    text = std::move(rebuilt);
    return text;
}

// ---- hexadecimal text --------------------------------------------------------

BasicString CmdHexOfBytes(const void* bytes, int count) {
    BasicString result;
    if (count <= 0) return result;
    static const char kDigits[] = "0123456789ABCDEF";
    const std::uint32_t length = static_cast<std::uint32_t>(count) * 2u;
    result.Reserve(length);
    char* out = result.Buffer(0);
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    for (int i = 0; i < count; ++i) {
        out[2 * i] = kDigits[in[i] >> 4];
        out[2 * i + 1] = kDigits[in[i] & 0x0F];
    }
    out[length] = 0;
    result.SetLengthUnchecked(length);
    return result;
}
