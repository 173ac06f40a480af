// The file-opening role: how the shared code opens, measures and deletes the
// files a program names.
//
// The channels, the line file, the INI files, the media archive and the picture
// readers and writers keep their C streams; only the opening goes through here,
// because each platform turns a program's file name into a file its own way:
// the handheld finds a name whose last component differs only in letter case
// (file_names.h), the pocket device resolves names against its working folder
// on its device root.  The engine's own temporary files live in a private
// folder (private_temp_folder.h) under TempFolderBase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "runtime/string/basic_string.h"

// The named file for binary reading; null when there is none.
std::FILE* OpenFileForReading(const char* name);
// The named file for binary writing, emptied or created; null when nothing
// could be opened.  With opened given, it receives the name of the file that
// was opened (it may differ from name in letter case).
std::FILE* OpenFileForWriting(const char* name, BasicString* opened = nullptr);
// The named file for binary writing at its end, created when missing; null
// when nothing could be opened.
std::FILE* OpenFileForAppending(const char* name);
// Makes the named file hold exactly these bytes, replacing it only by a
// complete new file (file_replacement.h): 1 written; 0 when it was not, the
// old file then unchanged.
int ReplaceFileContents(const char* name, const std::uint8_t* data, std::size_t size);
// Deletes the named file: 0 when it was deleted, -1 when not.
int RemoveFile(const char* name);
// The folder under which the engine makes its private temporary folders, as a
// name the program's files are opened by.
BasicString TempFolderBase();
// Where the named file or folder lies in the host's own file system, for the
// engine's private temporary files, which are made, written and removed with
// the host's calls (a missing last component is allowed: it may be about to be
// made).  The empty text when the name cannot stand for such a path.  On the
// handheld a name is its own host path; the pocket device's names lie in its
// device folder.
BasicString HostPathOf(const char* name);

// The size of an open file, found by seeking to its end; the position is kept.
// -1 when the file cannot seek.  The same on every program.
std::int64_t OpenFileSize(std::FILE* file);
