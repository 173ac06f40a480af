// Joining texts: build the result from the left operand, append the right one.
#include "runtime/string/text_concat.h"

#include "runtime/string/number_text.h"

// The value becomes its number text through IntToString in a temporary, which is then appended;
// returning *this lets appends chain.
BasicString& BasicString::AppendInt(std::int32_t value) {
    BasicString t = IntToString(value);
    Append(t);
    return *this;
}

// Same path as AppendInt, with the text made by FloatToString from the single-precision value.
BasicString& BasicString::AppendFloat(float value) {
    BasicString t = FloatToString(value);
    Append(t);
    return *this;
}

// Doubles take their text from NumberToString, not from FloatToString, so the same number can read
// differently here than through AppendFloat.
BasicString& BasicString::AppendNumber(double value) {
    BasicString t = NumberToString(value);
    Append(t);
    return *this;
}

// The result is built in a fresh copy of a, so neither operand changes and a and b may even be the
// same object.
BasicString ConcatStrings(const BasicString& a, const BasicString& b) {
    BasicString r(a);
    r.Append(b);
    return r;
}
BasicString ConcatTextString(const char* a, const BasicString& b) {
    BasicString r(a);
    r.Append(b);
    return r;
}
// With the number on the left, the result starts from IntToString(a) and b is appended to that
// text.
BasicString ConcatIntString(std::int32_t a, const BasicString& b) {
    BasicString r = IntToString(a);
    r.Append(b);
    return r;
}
BasicString ConcatFloatString(float a, const BasicString& b) {
    BasicString r = FloatToString(a);
    r.Append(b);
    return r;
}
BasicString ConcatNumberString(double a, const BasicString& b) {
    BasicString r = NumberToString(a);
    r.Append(b);
    return r;
}
// A char pointer operand is appended with AppendText directly, without first building a
// BasicString of it.
BasicString ConcatStringText(const BasicString& a, const char* b) {
    BasicString r(a);
    r.AppendText(b);
    return r;
}
BasicString ConcatTexts(const char* a, const char* b) {
    BasicString r(a);
    r.AppendText(b);
    return r;
}
BasicString ConcatIntText(std::int32_t a, const char* b) {
    BasicString r = IntToString(a);
    r.AppendText(b);
    return r;
}
BasicString ConcatFloatText(float a, const char* b) {
    BasicString r = FloatToString(a);
    r.AppendText(b);
    return r;
}
BasicString ConcatNumberText(double a, const char* b) {
    BasicString r = NumberToString(a);
    r.AppendText(b);
    return r;
}
// With the number on the right, the copy of a grows through the Append members above, each of
// which builds a temporary number text.
BasicString ConcatStringInt(const BasicString& a, std::int32_t b) {
    BasicString r(a);
    r.AppendInt(b);
    return r;
}
BasicString ConcatStringFloat(const BasicString& a, float b) {
    BasicString r(a);
    r.AppendFloat(b);
    return r;
}
BasicString ConcatStringNumber(const BasicString& a, double b) {
    BasicString r(a);
    r.AppendNumber(b);
    return r;
}
BasicString ConcatTextInt(const char* a, std::int32_t b) {
    BasicString r(a);
    r.AppendInt(b);
    return r;
}
BasicString ConcatTextFloat(const char* a, float b) {
    BasicString r(a);
    r.AppendFloat(b);
    return r;
}
BasicString ConcatTextNumber(const char* a, double b) {
    BasicString r(a);
    r.AppendNumber(b);
    return r;
}
