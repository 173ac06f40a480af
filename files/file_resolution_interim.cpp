// Interim name resolution until the files layer lands: a name resolves when
// the file exists exactly as named.
#include <unistd.h>

#include "files/file_names.h"
#include "files/media_archive.h"

int GetNoCaseName4Input(const char* name, BasicString& output) {
    if (::access(name, R_OK) != 0) return 0;
    output.AssignText(name);
    return 1;
}

int ResolveMediaFile(MediaArchive*, const BasicString& name, BasicString& output) {
    BasicString copy(name);
    if (GetNoCaseName4Input(copy.CStr(), output)) return 1;
    output.AssignText("");
    return 0;
}
