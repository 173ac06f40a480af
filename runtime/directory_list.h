// The directory listing command: the entries of the working folder in a string
// array, every sub-folder first (whatever the pattern; on the handheld "." and
// ".." among them), then the files whose names match the wildcard pattern
// (files/wildcard.h).  The program moves between folders by changing the
// working folder.
#pragma once

#include "config/build_constants.h"
#include "runtime/array/num_array.h"
#include "runtime/string/basic_string.h"

// Dimensions array anew with the names, each group in the order the system
// yields the entries, and returns directories x 65536 + files (a 32-bit sum).
// A directory that cannot be read gives no elements and 0.
BasicNumber ListDirectory(const BasicString& pattern, StringArray& array);
