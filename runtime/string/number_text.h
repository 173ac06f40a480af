// Number <-> text conversions: the engine's number text (10 significant digits,
// no leading "0" before the point, no trailing zeros in fixed notation), "%d"
// for the engine's own integers, strtod for reading, and the formatted-number
// command.  Every engine path that writes a BASIC number as text uses these.
#pragma once

#include <cstdint>

#include "runtime/string/basic_string.h"

// Writes the number text of v at the given precision into buffer (which must
// hold at least 32 + precision bytes) and returns buffer.
char* FormatNumberText(double v, int precision, char* buffer);

BasicString NumberToString(double value);
BasicString FloatToString(float value);
BasicString IntToString(std::int32_t value);

// Length of the number text of v, as a BASIC number.
BasicNumber NumberTextLength(double value);

// strtod of a raw text in the "C" locale: a text with no number prefix reads 0.
double TextToNumber(const char* text) noexcept;

// The value written with "%<width>.<decimals>f"; a negative width aligns left,
// negative decimals count as 0.
BasicString CmdFormatNumber(BasicNumber width, BasicNumber decimals, BasicNumber value);
