// Text across the Windows-like system interfaces: names go in as UTF-16 and
// come back as UTF-16, but the programs hold 8-bit texts.  The conversion is
// byte-wise and the same in both directions of every call: widening gives each
// byte its own unit of the same value (0..255), narrowing keeps the low byte of
// each unit.  There is no code page: a byte above 127 comes back as itself.
//
// The fixed-buffer forms refuse a text that does not fit with its terminating
// zero (the buffer then holds the empty text): a cut name would name another
// file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hostcommon {

std::u16string WidenBytes(std::string_view text);
// Up to the first zero unit (null: the empty text).
std::string NarrowUnits(const char16_t* text);
std::string NarrowUnits(std::u16string_view text);
// Units before the first zero unit (null: 0).
std::size_t UnitLength(const char16_t* text);

// text (null: empty) widened into room units; false when it does not fit.
bool WidenInto(const char* text, char16_t* out, std::size_t room);
// text (null: empty) narrowed into room bytes; false when it does not fit.
bool NarrowInto(const char16_t* text, char* out, std::size_t room);

}  // namespace hostcommon
