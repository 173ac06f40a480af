// The two media-archive records: where a medium is looked for when it is not on
// disk, and the temporary file last extracted through each record.
#pragma once

#include <cstdint>

#include "runtime/string/basic_string.h"

struct MediaArchive {
    std::uint8_t enabled = 1;
    BasicString archivePath;
    BasicString tempName;

    // enabled = 1; the temporary file last extracted through the record is
    // deleted; both names emptied.
    void Reset();
};

// Gives DataArchive the first path and MusicArchive the second (each record is
// reset first).
void SetMediaArchivePaths(const BasicString& dataArchivePath, const BasicString& musicArchivePath);

// The name to open for a medium: the file itself when it exists, otherwise a
// temporary file extracted from the record's archive.  1 when output names a
// file to open; 0 (output emptied) when nothing was found.  output may be name.
int ResolveMediaFile(MediaArchive* archive, const BasicString& name, BasicString& output);
