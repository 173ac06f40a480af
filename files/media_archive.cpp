// Media-archive records.
#include "files/media_archive.h"

#include <unistd.h>

#include "runtime/engine_singletons.h"

void MediaArchive::Reset() {
    enabled = 1;
    if (tempName.Length() > 0) ::unlink(tempName.CStr());
    archivePath.AssignText("");
    tempName.AssignText("");
}

void SetMediaArchivePaths(const BasicString& dataArchivePath, const BasicString& musicArchivePath) {
    if (DataArchive) {
        DataArchive->Reset();
        DataArchive->archivePath.Assign(dataArchivePath);
    }
    if (MusicArchive) {
        MusicArchive->Reset();
        MusicArchive->archivePath.Assign(musicArchivePath);
    }
}
