// Answers to the questions a game may ask about the machine: the platform, a
// graphics extension, the device identity, the hardware model, the local date
// and time and the battery level.  Every answer is a text.  The handheld and
// the desktop share the command (platform_info.cpp), their platforms answering
// their own keys (PlatformAnswer, a role); the pocket device has its own body.
// The key's upper-casing and the time's format are shared by all
// (platform_answers.cpp).
#pragma once

#include <ctime>

#include "runtime/string/basic_string.h"

// The key is upper-cased in place; unknown keys answer "NO_DATA".
BasicString CmdPlatformInfo(BasicString& key);

// The key's letters a to z raised, in the caller's own text.
void UpperCaseKey(BasicString& key);

// The "TIME" answer for a broken-down local time: year-month-day h:m:s, each of
// the last three two characters wide.
BasicString FormatPlatformTime(const std::tm& local);
