// MatchWildcard: the engine's file-name pattern test.
//
// '*' matches any run of characters (also none), '?' any one character except
// '.', so that "a?c" never reaches across an extension; every other character
// matches itself, ASCII letters without regard to case (never the locale), as
// file names on the platforms the programs come from.  The directory listing
// picks its files with it.
#pragma once

// 1 when the whole text matches the pattern, else 0.
int MatchWildcard(const char* pattern, const char* text) noexcept;

// Whole texts equal with ASCII letters compared without regard to case; other
// bytes as they are.
bool EqualNoCase(const char* a, const char* b);
