// The log writer of the Windows-like programs: each line is appended to a named
// file, followed by "\r\n", opening and closing the file for every line so that
// a line is on disk as soon as it is written.  The file is opened without
// sharing; while another writer holds it (or its folder is missing) the open
// fails, and the writer tries again after a pause, a bounded number of times,
// then drops the line without a word: the log never stops the program.
//
// The programs differ in where the file is and how it is opened (the pocket
// device through its file layer on the device root, the desktop in the host's
// temporary folder); each gives its own LogFile, and the sequence is this one.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

namespace hostcommon {

inline constexpr int kLogOpenTries = 5;
inline constexpr std::uint32_t kLogRetryMs = 100;

// How one program reaches its log file.
class LogFile {
public:
    virtual ~LogFile() = default;
    // Opens the file for writing at its end, creating it when missing; false
    // when it cannot be opened now.
    virtual bool Open() = 0;
    virtual void Write(const char* bytes, std::size_t count) = 0;
    virtual void Close() = 0;
    // Waits before the next try.
    virtual void Pause(std::uint32_t milliseconds) = 0;
};

// Appends the text (null: "NULL") exactly as given, then "\r\n": at most
// kLogOpenTries opens, with a pause of kLogRetryMs after every failed one, the
// last included.  True when the line was written, false when it was dropped.
bool AppendLogLine(LogFile& file, const char* text);

// The text a printf format makes of its arguments, whatever its length (the
// log role's formatted lines); empty when the format is refused.
std::string FormatLogText(const char* format, va_list args);

// A log file at a host path, opened for appending (created with mode 0600,
// never through a symbolic link) and held with an exclusive lock taken without
// waiting, so a second writer's open fails as an open without sharing does.
// Only a regular file of the user with one link counts as opened; anything
// else there is a failed open.
// The pause sleeps through the function given (null: a real sleep).
class HostLogFile final : public LogFile {
public:
    explicit HostLogFile(std::string path, void (*pause)(std::uint32_t) = nullptr);
    ~HostLogFile() override;
    bool Open() override;
    void Write(const char* bytes, std::size_t count) override;
    void Close() override;
    void Pause(std::uint32_t milliseconds) override;

private:
    std::string path_;
    void (*pause_)(std::uint32_t);
    int fd_ = -1;
};

}  // namespace hostcommon
