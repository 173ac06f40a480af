// Interim name resolution: the name is used exactly as given.  Replaced by the
// files subsystem's resolver.
#include "files/file_names.h"

int GetNoCaseName4Input(const char* name, BasicString& output) {
    std::FILE* f = std::fopen(name, "rb");
    if (!f) return 0;
    std::fclose(f);
    output.AssignText(name);
    return 1;
}

std::FILE* OpenFileForWriting(const char* name) { return std::fopen(name, "wb"); }
