// Byte-wise conversion of names between 8-bit texts and UTF-16 units (see
// wide_names.h).
#include "host/common/wide_names.h"

#include <cstring>

namespace hostcommon {

std::u16string WidenBytes(std::string_view text) {
    std::u16string wide(text.size(), u'\0');
    // Casting to unsigned char zero-extends each byte, so byte 0xE9 becomes unit 0x00E9 rather
    // than a sign-extended 0xFFE9.
    for (std::size_t i = 0; i < text.size(); ++i) wide[i] = static_cast<unsigned char>(text[i]);
    return wide;
}

std::size_t UnitLength(const char16_t* text) {
    std::size_t n = 0;
    if (text)
        while (text[n] != 0) ++n;
    return n;
}

std::string NarrowUnits(std::u16string_view text) {
    std::string narrow(text.size(), '\0');
    // Only the low byte survives, so unit 0x0141 becomes byte 0x41; a unit above 255 does not
    // round-trip.
    for (std::size_t i = 0; i < text.size(); ++i) narrow[i] = static_cast<char>(text[i] & 0xFF);
    return narrow;
}

std::string NarrowUnits(const char16_t* text) { return NarrowUnits(std::u16string_view(text, UnitLength(text))); }

bool WidenInto(const char* text, char16_t* out, std::size_t room) {
    // With room 0 there is no space even for the terminator, so nothing is written.
    if (room == 0) return false;
    const std::size_t n = text ? std::strlen(text) : 0;
    // One unit is kept for the terminator: with room 4, "abc" fits but "abcd" is refused and the
    // buffer is left holding the empty text.
    if (n >= room) {
        out[0] = 0;
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(text[i]);
    out[n] = 0;
    return true;
}

bool NarrowInto(const char16_t* text, char* out, std::size_t room) {
    if (room == 0) return false;
    const std::size_t n = UnitLength(text);
    // As in WidenInto, the terminator needs one byte, so a text of room units or more is refused
    // and out becomes the empty text.
    if (n >= room) {
        out[0] = '\0';
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(text[i] & 0xFF);
    out[n] = '\0';
    return true;
}

}  // namespace hostcommon
