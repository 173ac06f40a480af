// Name resolution and the file utilities that every reader and writer of the
// engine goes through.
#pragma once

#include <cstdio>

#include "runtime/string/basic_string.h"

// 1 when the file can be opened under the name written to output, 0 when not
// (output unchanged).
int GetNoCaseName4Input(const char* name, BasicString& output);

// The one sequence every writer of the engine opens its file with; null when
// no file could be opened.
std::FILE* OpenFileForWriting(const char* name);
