// ListDirectory over the platform's listing of its working folder (the
// file-opening role, files/file_access.h).  Names are gathered in two
// GrowArrays while the folder is read, because the array can only be
// dimensioned when both counts are known.
#include "runtime/directory_list.h"

#include <cstdint>
#include <utility>

#include "files/file_access.h"
#include "files/grow_array.h"
#include "files/wildcard.h"

BasicNumber ListDirectory(const BasicString& pattern, StringArray& array) {
    GrowArray<BasicString> directories;
    GrowArray<BasicString> files;

    ListWorkingFolder([&](const char* name, bool isFolder) {
        if (isFolder) {
            directories.Append(BasicString(name));
        } else if (MatchWildcard(pattern.CStr(), name)) {
            files.Append(BasicString(name));
        }
    });

    const std::int32_t d = directories.count;
    const std::int32_t f = files.count;
    array.Dim(static_cast<BasicNumber>(static_cast<std::int64_t>(d) + f));
    for (std::int32_t j = 0; j < d; ++j) array.At(j, 0, 0, 0) = std::move(directories[j]);
    for (std::int32_t k = 0; k < f; ++k) array.At(d + k, 0, 0, 0) = std::move(files[k]);
    const std::uint32_t result = static_cast<std::uint32_t>(d) * 65536u + static_cast<std::uint32_t>(f);
    return static_cast<BasicNumber>(result);
}
