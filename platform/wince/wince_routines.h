// Small routines of the pocket-device program: the sub-text search its string
// commands stand on, starting another program, and the 4 x 4 matrix product of
// its 3D code.
#pragma once

#include <cstddef>

// The first place where sought occurs in text, compared byte for byte; null
// when it does not occur.  An empty sought text is found at the start.
const char* FindSubstring(const char* text, const char* sought);

// Starts the program (a device path, UTF-16) with the command line; nothing is
// reported.  No text passes through a shell.
void LaunchProgram(const char16_t* program, const char16_t* commandLine);

// out = a x b for 4 x 4 matrices of floats stored column by column (element
// (row r, column c) at index 4c + r).  out may be a, to multiply a matrix in
// place by b on the right; it must not be b.
void MulMatrix4(float* out, const float* a, const float* b);
