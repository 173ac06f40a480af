// Comparing a text with a number: the text is read as a number (strtod) and the
// two numbers are compared by IEEE rules; the number is never turned into text.
// Each relation returns exactly 1.0 or 0.0.
#pragma once

#include <cstdint>

#include "runtime/string/basic_string.h"

#define BASIC_MIXED_RELATION(Name)                                     \
    BasicNumber Name(const BasicString& a, std::int32_t b) noexcept;   \
    BasicNumber Name(const BasicString& a, float b) noexcept;          \
    BasicNumber Name(const BasicString& a, double b) noexcept;         \
    BasicNumber Name(std::int32_t a, const BasicString& b) noexcept;   \
    BasicNumber Name(float a, const BasicString& b) noexcept;          \
    BasicNumber Name(double a, const BasicString& b) noexcept;         \
    BasicNumber Name(const char* a, std::int32_t b) noexcept;          \
    BasicNumber Name(const char* a, float b) noexcept;                 \
    BasicNumber Name(const char* a, double b) noexcept;                \
    BasicNumber Name(std::int32_t a, const char* b) noexcept;          \
    BasicNumber Name(float a, const char* b) noexcept;                 \
    BasicNumber Name(double a, const char* b) noexcept;
BASIC_MIXED_RELATION(MixedEqual)
BASIC_MIXED_RELATION(MixedNotEqual)
BASIC_MIXED_RELATION(MixedLess)
BASIC_MIXED_RELATION(MixedGreater)
BASIC_MIXED_RELATION(MixedLessEqual)
BASIC_MIXED_RELATION(MixedGreaterEqual)
#undef BASIC_MIXED_RELATION

// -1 when the text's value is below the number, 1 when above, else 0 (equal or NaN).
int CompareTextNumber(const BasicString& text, const BasicNumber& value) noexcept;
