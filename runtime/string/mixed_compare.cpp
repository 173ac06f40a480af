// Text-with-number comparisons: one rule for all 72 pairings.
#include "runtime/string/mixed_compare.h"

#include "runtime/string/number_text.h"

namespace {

// Relations yield exactly 1.0 or 0.0.
inline BasicNumber Truth(bool b) noexcept { return b ? BasicNumber(1) : BasicNumber(0); }

struct Eq { static bool Holds(double a, double b) noexcept { return a == b; } };
// Written as a negation so that a NaN on either side gives 1 here and 0 for every other relation.
struct Ne { static bool Holds(double a, double b) noexcept { return !(a == b); } };
struct Lt { static bool Holds(double a, double b) noexcept { return a < b; } };
struct Gt { static bool Holds(double a, double b) noexcept { return a > b; } };
struct Le { static bool Holds(double a, double b) noexcept { return a <= b; } };
struct Ge { static bool Holds(double a, double b) noexcept { return a >= b; } };

// Text reads through TextToNumber: "12abc" reads 12 and "abc" reads 0.
inline double Value(const BasicString& s) noexcept { return TextToNumber(s.CStr()); }
inline double Value(const char* s) noexcept { return TextToNumber(s); }
inline double Value(std::int32_t v) noexcept { return static_cast<double>(v); }
inline double Value(float v) noexcept { return static_cast<double>(v); }
inline double Value(double v) noexcept { return v; }

// Both sides become double before comparing, so MixedEqual("0.1", 0.1f) gives 0: the float widened
// to double is not the double nearest 0.1.
template <class Rel, class A, class B>
inline BasicNumber Relate(const A& a, const B& b) noexcept {
    return Truth(Rel::Holds(Value(a), Value(b)));
}

}  // namespace

// Twelve overloads per relation: text or raw text against int32, float or double, in both orders;
// six relations give the 72 pairings.
#define BASIC_MIXED_RELATION_BODY(Name, Rel)                                                          \
    BasicNumber Name(const BasicString& a, std::int32_t b) noexcept { return Relate<Rel>(a, b); }     \
    BasicNumber Name(const BasicString& a, float b) noexcept { return Relate<Rel>(a, b); }            \
    BasicNumber Name(const BasicString& a, double b) noexcept { return Relate<Rel>(a, b); }           \
    BasicNumber Name(std::int32_t a, const BasicString& b) noexcept { return Relate<Rel>(a, b); }     \
    BasicNumber Name(float a, const BasicString& b) noexcept { return Relate<Rel>(a, b); }            \
    BasicNumber Name(double a, const BasicString& b) noexcept { return Relate<Rel>(a, b); }           \
    BasicNumber Name(const char* a, std::int32_t b) noexcept { return Relate<Rel>(a, b); }            \
    BasicNumber Name(const char* a, float b) noexcept { return Relate<Rel>(a, b); }                   \
    BasicNumber Name(const char* a, double b) noexcept { return Relate<Rel>(a, b); }                  \
    BasicNumber Name(std::int32_t a, const char* b) noexcept { return Relate<Rel>(a, b); }            \
    BasicNumber Name(float a, const char* b) noexcept { return Relate<Rel>(a, b); }                   \
    BasicNumber Name(double a, const char* b) noexcept { return Relate<Rel>(a, b); }

BASIC_MIXED_RELATION_BODY(MixedEqual, Eq)
BASIC_MIXED_RELATION_BODY(MixedNotEqual, Ne)
BASIC_MIXED_RELATION_BODY(MixedLess, Lt)
BASIC_MIXED_RELATION_BODY(MixedGreater, Gt)
BASIC_MIXED_RELATION_BODY(MixedLessEqual, Le)
BASIC_MIXED_RELATION_BODY(MixedGreaterEqual, Ge)
#undef BASIC_MIXED_RELATION_BODY

int CompareTextNumber(const BasicString& text, const BasicNumber& value) noexcept {
    // A NaN on either side fails both tests and falls through to 0, the same as equal.
    double t = Value(text);
    double v = static_cast<double>(value);
    if (t < v) return -1;
    if (t > v) return 1;
    return 0;
}
