// The platform-query command of the programs whose platform answers through
// PlatformAnswer (the handheld and the desktop): the key upper-cased in the
// caller's text, the local time answered here, every other key the
// platform's.
#include "runtime/platform_info.h"

#include <cstring>

#include "platform/platform_roles.h"

BasicString CmdPlatformInfo(BasicString& key) {
    UpperCaseKey(key);
    const char* k = key.CStr();
    if (std::strcmp(k, "TIME") == 0) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return FormatPlatformTime(local);
    }
    BasicString answer;
    if (PlatformAnswer(k, answer)) return answer;
    return BasicString("NO_DATA");
}
