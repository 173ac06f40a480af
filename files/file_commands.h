// The file commands of the BASIC program: whether a file exists, its size,
// deleting and copying it, and changing the working folder.
//
// They are the same on every program: each opens, measures and deletes files
// through the file-opening role (file_access.h), so a name means on each
// program what an open of that name means there (found without regard to
// letter case on the handheld, resolved against the working folder on the
// pocket device).  Only SetWorkingDir is each platform's own.
#pragma once

#include "config/build_constants.h"
#include "runtime/string/basic_string.h"

// 1 when the named file opens for reading, else 0.
BasicNumber FileExists(const BasicString& name);
// The named file's size in bytes (an unsigned 32-bit count in the number
// type), 0 when it cannot be opened.
BasicNumber FileSizeByName(const BasicString& name);
// Deletes the named file: 0 when it was deleted, -1 when not.
int DeleteFileByName(const BasicString& name);
// Copies the source file's bytes into the target, made anew.  A missing
// source copies nothing; a copy onto the source itself leaves it alone; a copy
// that fails part-way leaves no target behind.
void CopyFileByName(const BasicString& source, const BasicString& target);
// Changes the working folder the program's relative names are found in;
// 1 when it was changed.  Each platform's own.
BasicNumber SetWorkingDir(const BasicString& path);
