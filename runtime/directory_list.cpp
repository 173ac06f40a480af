// ListDirectory on the POSIX directory calls.  Names are gathered in two
// GrowArrays while the directory is read, because the array can only be
// dimensioned when both counts are known.  An entry is a directory when its
// status says so (a link to a folder counts as a folder); an entry without a
// readable status, such as a dangling link, is taken for a file.
#include "runtime/directory_list.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <utility>

#include "files/grow_array.h"
#include "files/wildcard.h"

BasicNumber ListDirectory(const BasicString& pattern, StringArray& array) {
    GrowArray<BasicString> directories;
    GrowArray<BasicString> files;

    if (DIR* folder = opendir(".")) {
        while (const dirent* entry = readdir(folder)) {
            struct stat status;
            if (stat(entry->d_name, &status) == 0 && S_ISDIR(status.st_mode)) {
                directories.Append(BasicString(entry->d_name));
            } else if (MatchWildcard(pattern.CStr(), entry->d_name)) {
                files.Append(BasicString(entry->d_name));
            }
        }
        closedir(folder);
    }

    const std::int32_t d = directories.count;
    const std::int32_t f = files.count;
    array.Dim(static_cast<BasicNumber>(static_cast<std::int64_t>(d) + f));
    for (std::int32_t j = 0; j < d; ++j) array.At(j, 0, 0, 0) = std::move(directories[j]);
    for (std::int32_t k = 0; k < f; ++k) array.At(d + k, 0, 0, 0) = std::move(files[k]);
    const std::uint32_t result = static_cast<std::uint32_t>(d) * 65536u + static_cast<std::uint32_t>(f);
    return static_cast<BasicNumber>(result);
}
