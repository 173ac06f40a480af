// Answers to the questions a game may ask about the machine: the platform, a
// graphics extension, the device identity, the hardware model, the local date
// and time and the battery level.  Every answer is a text.  Each program has
// its own body of the command; the key's upper-casing and the time's format
// are shared (platform_answers.cpp).
#pragma once

#include <ctime>

#include "runtime/string/basic_string.h"

// The key is upper-cased in place; unknown keys answer "NO_DATA".
BasicString CmdPlatformInfo(BasicString& key);

// 0..100, from /dev/batt, else from /dev/mmsp2adc, else 0.
int ReadBatteryLevel();
// Reads the 24 identity bytes from the bus's identity chip into buffer (at
// least 25 bytes); 1 when all 24 were read.
int ReadDeviceId(char* buffer);
// 1 when the bus controller signals a finished transfer, 0 after 10,000,000 polls.
int WaitBusTransfer();

// The key's letters a to z raised, in the caller's own text.
void UpperCaseKey(BasicString& key);

// The "TIME" answer for a broken-down local time: year-month-day h:m:s, each of
// the last three two characters wide.
BasicString FormatPlatformTime(const std::tm& local);
