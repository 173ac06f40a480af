// Interim media resolution: only files on disk are found.  Replaced by the
// files subsystem's archive reader.
#include "files/file_names.h"
#include "files/media_archive.h"

int ResolveMediaFile(MediaArchive*, const char* request, BasicString& output) {
    return GetNoCaseName4Input(request, output);
}
