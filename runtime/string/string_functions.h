// The string functions of the BASIC dialect: character codes, search,
// substrings, replacement, splitting into a string array, hexadecimal text of
// bytes and the working directory as text.  Positions count from 0 and a
// search that finds nothing gives -1.  No function fails on its arguments:
// starts and counts out of range (NaN and infinities included) give the empty
// text.  Case conversion, trimming and the backslash change are members of
// BasicString (basic_string.h).
#pragma once

#include <cstddef>

#include "config/build_constants.h"
#include "runtime/string/basic_string.h"

class StringArray;

// The one-byte text of code's low 8 bits (code taken as unsigned 32-bit); the
// byte 0 gives the empty text.
BasicString CmdCharFromCode(BasicNumber code);
// The first byte, 0..255; 0 for the empty text.
BasicNumber CmdCodeOfChar(const BasicString& text);

// Offset of the first occurrence of search in text, -1 when there is none, 0
// for an empty search text.  The first operand is the text searched.
BasicNumber CmdFindText(const char* text, const char* search) noexcept;
BasicNumber CmdFindText(const char* text, const BasicString& search) noexcept;
BasicNumber CmdFindText(const BasicString& text, const char* search) noexcept;
BasicNumber CmdFindText(const BasicString& text, const BasicString& search) noexcept;

// count bytes of text from offset start; fractional starts and counts are cut
// toward zero.
BasicString CmdSubstring(const BasicString& text, BasicNumber start, BasicNumber count);

// Replaces every occurrence of search in text (left to right; inserted text is
// never searched again) and returns a copy of the changed text.
BasicString CmdReplaceText(BasicString& text, const BasicString& search, const BasicString& replacement);

// Splits text at the bytes of delimiters into array (dimensioned anew) and
// returns the number of pieces.  Runs of delimiters between pieces and before
// the first piece are skipped; a run of k at the end gives k - 1 empty pieces.
BasicNumber CmdSplitText(const BasicString& text, StringArray& array, const BasicString& delimiters);

// Two hexadecimal digits (upper case) per byte; a count of 0 or less gives the
// empty text.
BasicString CmdHexOfBytes(const void* bytes, int count);

// The working directory with '/' separators and a final "/"; "/" when the
// directory cannot be found out.  Never cut short, however long the path.
BasicString GetWorkingDirText();

// The two scans of the split: offset of the first byte of text that is (or is
// not) one of the bytes of set, or kNoPosition.  FindCharNotInSet gives 0 for
// the empty text.
inline constexpr std::ptrdiff_t kNoPosition = -1;
std::ptrdiff_t FindCharInSet(const char* text, const char* set) noexcept;
std::ptrdiff_t FindCharNotInSet(const char* text, const char* set) noexcept;
