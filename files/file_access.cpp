// The part of the file-opening role that is the same on every program (see
// file_access.h): measuring an open stream.
#include "files/file_access.h"

#include <sys/types.h>

std::int64_t OpenFileSize(std::FILE* file) {
    const off_t here = ::ftello(file);
    if (here < 0 || ::fseeko(file, 0, SEEK_END) != 0) return -1;
    const off_t end = ::ftello(file);
    if (::fseeko(file, here, SEEK_SET) != 0) return -1;
    return end;
}
