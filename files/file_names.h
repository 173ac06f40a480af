// Case-insensitive name resolution: every file the engine opens by name for
// reading is found even when the letter case of its last component differs.
#pragma once

#include "runtime/string/basic_string.h"

// 1 when the file can be opened under the name written to output, else 0
// (output unchanged).
int GetNoCaseName4Input(const char* name, BasicString& output);
