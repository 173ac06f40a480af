// The pocket device's file layer: the file record WinCeFile, the emulated
// working folder WorkingDir with the resolution of names against it
// (MakeFilePath), the error log, and the small text routine IntToText.
//
// The device has no current folder and its file calls take UTF-16 names.  A
// name starting with '\' or '/', or with ':' as its second character, stands as
// it is; any other name lies in the working folder.  '/' becomes '\', and the
// name is widened byte by byte.  The working folder is the program's folder
// from start-up on (empty: the root), or what SetWorkingDir stored.
//
// Lengths: the working folder holds at most 259 characters and a resolved name
// at most 1023.  Longer texts are refused, never cut (a cut name would name
// another file): SetWorkingDir leaves the folder as it was and answers 0, and a
// file whose resolved name is too long does not open.
#pragma once

#include <cstdint>
#include <string>

#include "config/build_constants.h"
#include "host/wince/wince_types.h"
#include "runtime/string/basic_string.h"

inline constexpr std::size_t kWorkingDirRoom = 260;   // 259 characters and the zero
inline constexpr std::size_t kResolvedPathRoom = 1024;

// The emulated working folder, as it was set (separators as typed, one trailing
// separator removed).
extern char WorkingDir[kWorkingDirRoom];

// The name as the device's file calls take it, widened; false (out empty) when
// the resolved name would be longer than 1023 characters.
bool MakeFilePath(const char* name, std::u16string& out);
// The same, narrowed: the device name.
bool MakeFilePathText(const char* name, std::string& out);

// WorkingDir, or, while it is empty, the folder of the program file.
std::string GetWorkingDir();
// The folder of the program file: its path up to its last separator (the
// root, the empty text, when that is the first character or there is none).
std::string ProgramFolder();
// Stores the name in WorkingDir, one trailing '/' or '\' removed; 1, or 0 (the
// folder unchanged) when the result is longer than 259 characters.
BasicNumber SetWorkingDir(const BasicString& name);
int SetWorkingDirText(const char* name);
// The working folder with '/' separators and a trailing '/' ("/" for the root).
BasicString GetWorkingDirText();

// One open file of the device, owning its handle (closed with the record).
class WinCeFile {
public:
    enum class Mode { Read, Create, Append };

    WinCeFile() = default;
    ~WinCeFile() { Close(); }
    WinCeFile(const WinCeFile&) = delete;
    WinCeFile& operator=(const WinCeFile&) = delete;

    // Resolves the name and opens it: read (existing; size measured), create
    // (read and write, emptied or made), append (write, made when missing,
    // the file pointer at the end).  No open shares the file.  Closes what the
    // record held first; false leaves it closed.
    bool Open(const char* name, Mode mode);
    void Close();
    bool IsOpen() const { return handle != 0; }

    // Origin 0 start, 1 current, 2 end.  The position moves first; 1 when the
    // system moved its pointer, 0 when it failed or the record is closed.
    int Seek(std::int32_t offset, int origin);
    // One line in chunks of 64 bytes; see the unit for the details.
    int ReadLine(char* buffer, int room);
    // 4 (or 2) bytes in file order, little-endian; the position grows first.
    int ReadInt32(std::int32_t& value);
    int ReadLong(std::int32_t& value) { return ReadInt32(value); }
    int ReadUInt32(std::uint32_t& value);
    int ReadInt16(std::int16_t& value);
    // Writes the bytes; 1 when all were written.
    int Write(const void* bytes, std::uint32_t count);

    wce::HANDLE handle = 0;
    std::uint32_t size = 0;
    std::int32_t position = 0;

private:
    // count bytes into buffer; false on a failed or short read.
    bool ReadExactly(void* buffer, std::uint32_t count);
};

// The error log's writer: appends the text (null: "NULL") and "\r\n" to
// "\Temp\ErrorLog.txt", up to five opens with 100 ms pauses, the line dropped
// silently when all fail.  It is this program's log role (LogLine), which the
// engine's WriteErrorLog (objects3d/commands3d.h) and every other log line
// reach.
void AppendErrorLogLine(const char* text);
// The log file's device name.
inline constexpr const char* kErrorLogName = "\\Temp\\ErrorLog.txt";

// The decimal text of value ('-' first when negative) in out (12 bytes at
// least), which is returned; the radix is not used.
char* IntToText(std::int32_t value, char* out, int radix);
