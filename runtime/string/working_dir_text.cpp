// GetWorkingDirText: the working directory as the BASIC program sees paths,
// with '/' separators and a final '/'.  The query grows its buffer until the
// whole path fits, so a deep folder never comes back cut short or as "/"; only
// a directory that cannot be found out at all (it was removed, say) gives "/".
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "runtime/string/string_functions.h"

BasicString GetWorkingDirText() {
    BasicString result;
    std::vector<char> buffer(260);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) {
            result.AssignText(buffer.data());
            break;
        }
        if (errno != ERANGE || buffer.size() > (std::size_t{1} << 24)) break;
        buffer.resize(buffer.size() * 2);
    }
    result.BackslashToSlash();
    if (result.Length() == 0 || result.CStr()[result.Length() - 1] != '/') result.AppendText("/");
    return result;
}
