// The host layers' settings, read from the environment (GAME_HEADLESS,
// GAME_MAX_FRAMES, GAME_CLOCK_MS, ... as the README lists them).
//
// They are ours, not the platforms': a person or a test sets them to steer a
// run, so a value that is not what it should be must never be half-read or
// passed over in silence.  Every value is read whole (no trailing text, no
// skipped items) and range-checked; a bad one ends the program at start with
// one line on standard error that names the variable, and exit status 2.  An
// empty value counts as unset.
//
// The parsers answer nullopt for a bad text, so they can be tested alone; the
// readers of the host layers refuse what the parsers turn down.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hostcommon {

// The exit status of a program refused for a bad setting.
inline constexpr int kBadSettingStatus = 2;

// The largest frame number a setting may name.
inline constexpr long kMaxFrameNumber = 2147483647;
// The largest start of the pinned clock: beyond 2^53 a double cannot count
// whole milliseconds, and the pinned clock could no longer step past a
// deadline.
inline constexpr std::uint64_t kMaxClockMs = 9007199254740992;

// The text of an environment variable; nullopt when it is unset or empty.
std::optional<std::string> SettingText(const char* name);

// A whole decimal number in [min, max]: an optional '-' and digits, nothing
// else (no blanks, no '+', no fraction).
std::optional<long> ParseWholeNumber(std::string_view text, long min, long max);
// Whole numbers in [min, max] separated by commas; blanks may stand around
// each number, but no item may be empty.
std::optional<std::vector<long>> ParseNumberList(std::string_view text, long min, long max);
// A decimal number from 0 to max, compared exactly (not after rounding to a
// double): digits, optionally a '.' and more digits.
std::optional<double> ParseDecimal(std::string_view text, std::uint64_t max);
// "1" is true and "0" false; nothing else is a flag.
std::optional<bool> ParseFlag(std::string_view text);
// Words separated by blanks or commas, each one of the allowed names.
std::optional<std::vector<std::string>> ParseNameList(std::string_view text, const std::vector<std::string>& allowed);

// Ends the program: writes "<program>: bad setting NAME="value": <expected>"
// on standard error (after flushing standard output) and exits with
// kBadSettingStatus, running no exit handlers (start-up has not finished).
[[noreturn]] void RefuseSetting(const char* name, const std::string& value, const std::string& expected);

// GAME_CLOCK_MS: the pinned clock's start in milliseconds, or nullopt for the
// system clock; a bad value is refused.
std::optional<double> PinnedClockSetting();

// GAME_NET_ADDRESS: the numeric IPv4 or IPv6 address the network library binds
// its sockets to.  The library reads it when it starts (and keeps loopback for
// a text that is no address); a program checks it at start, so that a bad
// value is refused rather than passed over.
void CheckNetAddressSetting();

}  // namespace hostcommon
