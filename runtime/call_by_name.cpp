// CALLBYNAME: a linear walk of the program's call table.  The table is short and
// the command is never on a per-frame path, so nothing is indexed.  A miss is
// reported as debug text, which each program sends where its developer reads it.
#include "runtime/call_by_name.h"

#include <cstring>

#include "platform/platform_roles.h"
#include "runtime/string/text_concat.h"

BasicNumber CallByNameIn(const CallTable& table, const BasicString& name) {
    for (std::int32_t i = 0; i < table.count; ++i) {
        const CallByNameEntry& entry = table.entries[i];
        if (entry.name && entry.function && std::strcmp(entry.name, name.CStr()) == 0) {
            entry.function();
            return 1;
        }
    }
    BasicString message = ConcatStringText(ConcatTextString("CALLBYNAME \"", name), "\" *** failed ***\n");
    DebugPrint(message);
    return 0;
}

BasicNumber CallByName(const BasicString& name) { return CallByNameIn(gProgramCallTable, name); }
