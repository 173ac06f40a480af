// The two media-archive records and the resolution of media names.
//
// Every loader of media asks ResolveMediaFile for the name to open: the file
// itself when it is on disk, else the member of the same base name unpacked
// from the record's packed archive into a temporary file.  MusicArchive serves
// the music command, DataArchive every other loader.  Each record keeps at
// most one temporary file, deleted by its next resolution, by Reset and at
// program end; the temporary files live in a private folder of the record's
// own (private_temp_folder.h), made on its first extraction.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/string/basic_string.h"

struct MediaArchive {
    std::uint8_t enabled = 1;
    BasicString archivePath;
    BasicString tempName;
    // The private folder of the record's temporary files; empty until the
    // first extraction.
    BasicString tempFolder;

    MediaArchive() = default;
    ~MediaArchive();
    MediaArchive(const MediaArchive&) = delete;
    MediaArchive& operator=(const MediaArchive&) = delete;

    // enabled = 1; the temporary file last extracted through the record and
    // its private folder are deleted; the names emptied.
    void Reset();
};

// 1 when output names a file to open: the request as written when it is on
// disk, else the temporary file of the archive member of the request's base
// name.  0 when neither exists (output is then emptied or, for a record that
// gave up on its archive, left as it was).  The record's previous temporary
// file is deleted first in every case.  request may be output's own text; a
// null record consults only the disk.
int ResolveMediaFile(MediaArchive* archive, const char* request, BasicString& output);
int ResolveMediaFile(MediaArchive* archive, const BasicString& request, BasicString& output);

// ResolveMediaFile for a request that its caller found not on disk: only the
// archive is consulted (and the disk's lookup, with its messages, not made
// twice).
int ResolveArchiveMember(MediaArchive* archive, const char* request, BasicString& output);

// What a record's archive looks a request up by: its base name with the
// letters A to Z lowered.  Requests of the same key unpack the same member.
std::string ArchiveMemberKey(const char* request);

// Gives DataArchive the first path and MusicArchive the second (each record is
// reset first).
void SetMediaArchivePaths(const BasicString& dataArchivePath, const BasicString& musicArchivePath);
