// What the platform-query command answers the same way on every program: the
// key upper-cased in the caller's own text, and the "TIME" answer's format
// (see platform_info.h).
#include <cstdio>

#include "runtime/platform_info.h"
#include "runtime/string/number_text.h"
#include "runtime/string/text_concat.h"

void UpperCaseKey(BasicString& key) { key = BasicString::ToUpper(key); }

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
