// Joining texts with "+": every pairing of a text with a text or a number.  A
// number enters as its number text (number_text.h); the operands never change.
#pragma once

#include <cstdint>

#include "runtime/string/basic_string.h"

BasicString ConcatStrings(const BasicString& a, const BasicString& b);
BasicString ConcatTextString(const char* a, const BasicString& b);
BasicString ConcatIntString(std::int32_t a, const BasicString& b);
BasicString ConcatFloatString(float a, const BasicString& b);
BasicString ConcatNumberString(double a, const BasicString& b);
BasicString ConcatStringText(const BasicString& a, const char* b);
BasicString ConcatTexts(const char* a, const char* b);
BasicString ConcatIntText(std::int32_t a, const char* b);
BasicString ConcatFloatText(float a, const char* b);
BasicString ConcatNumberText(double a, const char* b);
BasicString ConcatStringInt(const BasicString& a, std::int32_t b);
BasicString ConcatStringFloat(const BasicString& a, float b);
BasicString ConcatStringNumber(const BasicString& a, double b);
BasicString ConcatTextInt(const char* a, std::int32_t b);
BasicString ConcatTextFloat(const char* a, float b);
BasicString ConcatTextNumber(const char* a, double b);
