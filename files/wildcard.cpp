// Wildcard matching by backtracking to the last star: a star first matches
// nothing, and each mismatch after it lets the star take one character more.
// Only the last star needs a restart point, which keeps the match linear in
// memory and quadratic at worst in time, with no recursion.
#include "files/wildcard.h"

namespace {

inline unsigned char AsciiLower(unsigned char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Does pattern character p accept text character t (t is never NUL)?
inline bool Accepts(unsigned char p, unsigned char t) noexcept {
    if (p == '?') return t != '.';
    return p != 0 && AsciiLower(p) == AsciiLower(t);
}

}  // namespace

bool EqualNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const unsigned char ca = AsciiLower(static_cast<unsigned char>(*a));
        const unsigned char cb = AsciiLower(static_cast<unsigned char>(*b));
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

int MatchWildcard(const char* pattern, const char* text) noexcept {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pattern);
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* restartPattern = nullptr;
    const unsigned char* restartText = nullptr;
    bool starSeen = false;

    while (*t != 0) {
        if (*p == '*') {
            starSeen = true;
            while (*p == '*') ++p;
            if (*p == 0) return 1;
            restartPattern = p;
            restartText = t;
        } else if (Accepts(*p, *t)) {
            ++p;
            ++t;
        } else {
            if (!starSeen) return 0;
            ++restartText;
            t = restartText;
            p = restartPattern;
        }
    }
    while (*p == '*') ++p;
    return *p == 0 ? 1 : 0;
}
