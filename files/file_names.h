// The handheld's name resolution and its body of the file-opening role
// (file_access.h); the file commands on top of that role are in
// file_commands.h, wildcards in wildcard.h.
//
// The handheld's file system tells letter case apart, while the media of a
// program were usually named on systems that do not.  Every file the engine
// opens by name for reading therefore passes through GetNoCaseName4Input, which
// also finds a file whose last name component differs only in letter case, and
// every file the engine writes or appends to reuses such a file instead of
// making a second one beside it.  Names resolved here land in growable texts,
// so no name is ever too long for its buffer.
#pragma once

#include <cstdint>
#include <cstdio>

#include "config/build_constants.h"
#include "files/file_access.h"
#include "files/file_commands.h"
#include "files/wildcard.h"
#include "runtime/string/basic_string.h"

// 1 when a file can be opened for reading under the name written to output:
// the name itself, or the name with its last component replaced by the first
// folder entry that equals it without regard to ASCII letter case.  0 when
// there is none; output is then left as it was.  name may be output's own text.
int GetNoCaseName4Input(const char* name, BasicString& output);

// Opens the file that GetNoCaseName4Input finds for binary reading; null when
// there is none.  The handheld's OpenFileForReading.
std::FILE* OpenForReadingNoCase(const char* name);

// The handheld's OpenFileForWriting: the file of exactly this name is deleted,
// a file whose name differs only in case is reused, else the name is created.
// Its ReplaceFileContents writes over the file GetNoCaseName4Input finds, else
// the name, logging as OpenFileForWriting does, and "can't write to file: "
// with the name also when a write fails.  Its OpenFileForAppending appends to the file GetNoCaseName4Input finds
// (without its log lines), else creates the name; RemoveFile removes the name
// as written; TempFolderBase is $TMPDIR, or /tmp when that is unset or empty.

// 1 when the path exists and is a folder.
int IsDirectory(const char* path);
