// The platform-query command: the key upper-cased in the caller's text, the
// local time answered here, every other key the platform's (PlatformAnswer).
#include "runtime/platform_info.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/platform_roles.h"
#include "runtime/string/number_text.h"
#include "runtime/string/text_concat.h"

BasicString FormatPlatformTime(const std::tm& local) {
    char date[64];
    std::snprintf(date, sizeof date, "%d-%d-%d ", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    BasicString text(date);
    text = ConcatStrings(text, CmdFormatNumber(2, 0, local.tm_hour));
    text = ConcatStringText(text, ":");
    text = ConcatStrings(text, CmdFormatNumber(2, 0, local.tm_min));
    text = ConcatStringText(text, ":");
    text = ConcatStrings(text, CmdFormatNumber(2, 0, local.tm_sec));
    return text;
}

BasicString CmdPlatformInfo(BasicString& key) {
    BasicString upper(key);
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(upper.Length()); ++i) {
        int c = upper.CharAt(i);
        if (c >= 'a' && c <= 'z') upper.SetCharAt(i, c - 'a' + 'A');
    }
    key = upper;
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
