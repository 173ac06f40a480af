// The pocket device's file layer (see wince_file.h): names resolved against
// the working folder, the file record, the error log and IntToText.
#include "platform/wince/wince_file.h"

#include <cstring>

#include "host/common/log_writer.h"
#include "host/common/wide_names.h"
#include "host/wince/wince_files.h"
#include "host/wince/wince_system.h"

char WorkingDir[kWorkingDirRoom] = {};

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The log reached through the file record: opened for appending for each line.
class ErrorLogFile final : public hostcommon::LogFile {
public:
    bool Open() override { return file_.Open(kErrorLogName, WinCeFile::Mode::Append); }
    void Write(const char* bytes, std::size_t count) override {
        file_.Write(bytes, static_cast<std::uint32_t>(count));
    }
    void Close() override { file_.Close(); }
    void Pause(std::uint32_t milliseconds) override { wce::Sleep(milliseconds); }

private:
    WinCeFile file_;
};

}  // namespace

// A name whose first character is a separator, or whose second is ':', is kept as given; any other
// is joined to the working folder. For example, "a/b.txt" under "\Games" becomes "\Games\a/b.txt"
// and then "\Games\a\b.txt". Under the root (an empty folder) it becomes "\a/b.txt". The result
// stays empty when the length check fails, because it was cleared first.
bool MakeFilePathText(const char* name, std::string& out) {
    out.clear();
    const std::string given = name ? name : "";
    std::string path;
    if ((!given.empty() && IsSeparator(given[0])) || (given.size() >= 2 && given[1] == ':'))
        path = given;
    else
        path = GetWorkingDir() + "\\" + given;
    if (path.size() >= kResolvedPathRoom) return false;
    for (char& c : path)
        if (c == '/') c = '\\';
    out = path;
    return true;
}

bool MakeFilePath(const char* name, std::u16string& out) {
    std::string path;
    const bool ok = MakeFilePathText(name, path);
    // The widening runs on failure too; the narrow path is then empty, so the wide one is empty as
    // well.
    out = hostcommon::WidenBytes(path);
    return ok;
}

std::string ProgramFolder() {
    char16_t module[kResolvedPathRoom] = {};
    wce::GetModuleFileNameW(0, module, kResolvedPathRoom);
    std::string path = hostcommon::NarrowUnits(module);
    // Cut at the last separator, the first character's included: a program in
    // the root has the root, the empty text, as its folder.
    std::size_t cut = 0;
    // Counting down with i-- > 0 reaches index 0 without wrapping the unsigned index. With no
    // separator, cut stays 0 and the folder is the empty text.
    for (std::size_t i = path.size(); i-- > 0;) {
        if (IsSeparator(path[i])) {
            cut = i;
            break;
        }
    }
    path.resize(cut);
    return path;
}

std::string GetWorkingDir() { return WorkingDir[0] ? std::string(WorkingDir) : ProgramFolder(); }

int SetWorkingDirText(const char* name) {
    std::string folder = name ? name : "";
    // Only one trailing separator is removed, so "\" alone becomes the empty text, which is the
    // root.
    if (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
    // The length is checked before the copy, so a refused name leaves WorkingDir as it was. The
    // copy takes the terminating zero, at most 260 bytes.
    if (folder.size() >= kWorkingDirRoom) return 0;
    std::memcpy(WorkingDir, folder.c_str(), folder.size() + 1);
    return 1;
}

BasicString GetWorkingDirText() {
    std::string folder = GetWorkingDir();
    for (char& c : folder)
        if (c == '\\') c = '/';
    if (folder.empty() || folder.back() != '/') folder += '/';
    return BasicString(folder.c_str());
}

bool WinCeFile::Open(const char* name, Mode mode) {
    // Closing first makes a reused record release its old handle before taking a new one.
    Close();
    std::u16string path;
    if (!MakeFilePath(name, path)) return false;
    wce::DWORD access = wce::GENERIC_READ, disposition = wce::OPEN_EXISTING;
    if (mode == Mode::Create) {
        access = wce::GENERIC_READ | wce::GENERIC_WRITE;
        disposition = wce::CREATE_ALWAYS;
    } else if (mode == Mode::Append) {
        access = wce::GENERIC_WRITE;
        disposition = wce::OPEN_ALWAYS;
    }
    const wce::HANDLE h = wce::CreateFileW(path.c_str(), access, 0, nullptr, disposition,
                                           mode == Mode::Read ? 0 : wce::FILE_ATTRIBUTE_NORMAL, 0);
    if (h == wce::INVALID_HANDLE_VALUE) return false;
    handle = h;
    size = 0;
    position = 0;
    // Only read mode measures the size. Create and append leave size at 0, so a Seek from the end
    // moves the record's position from 0.
    if (mode == Mode::Read) size = wce::GetFileSize(handle, nullptr);
    if (mode == Mode::Append) wce::SetFilePointer(handle, 0, nullptr, wce::FILE_END);
    return true;
}

void WinCeFile::Close() {
    if (handle) wce::CloseHandle(handle);
    handle = 0;
    size = 0;
    position = 0;
}

int WinCeFile::Seek(std::int32_t offset, int origin) {
    // 32-bit arithmetic that wraps, as the record's position does.
    const auto move = [](std::int32_t base, std::int32_t by) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(by));
    };
    // The record's position moves even when no file is open; the answer is then 0.
    if (origin == 0)
        position = offset;
    else if (origin == 1)
        position = move(position, offset);
    else
        position = move(static_cast<std::int32_t>(size), offset);
    if (!handle) return 0;
    const wce::DWORD method = origin == 0 ? wce::FILE_BEGIN : origin == 1 ? wce::FILE_CURRENT : wce::FILE_END;
    return wce::SetFilePointer(handle, offset, nullptr, method) == wce::INVALID_SET_FILE_POINTER ? 0 : 1;
}

int WinCeFile::ReadLine(char* buffer, int room) {
    if (!handle) return 0;
    if (room <= 0) return 1;
    constexpr int kChunk = 64;
    char* chunk = buffer;
    int left = room;
    while (left > 0) {
        // A read never asks for more than is left, so the chunk cannot run past buffer's room.
        const int asked = left < kChunk ? left : kChunk;
        wce::DWORD got = 0;
        if (!wce::ReadFile(handle, chunk, static_cast<wce::DWORD>(asked), &got, nullptr)) return 0;
        if (got == 0) return 0;
        // The position grows by every byte read; the Seek back below takes off the bytes after the
        // line feed.
        position += static_cast<std::int32_t>(got);
        const int count = static_cast<int>(got);
        // The end of the data ends the line.
        if (count < asked) chunk[count] = '\n';
        const int scan = count < asked ? count + 1 : count;
        for (int i = 0; i < scan; ++i) {
            if (chunk[i] != '\n') continue;
            // The next read starts right after the line feed.
            Seek(-(count - (i + 1)), 1);
            chunk[i] = '\0';
            const std::ptrdiff_t at = (chunk - buffer) + i;
            // The '\r' is looked for in buffer, not in chunk, so one that ended the previous chunk
            // is cleared too.
            if (at > 0 && buffer[at - 1] == '\r') buffer[at - 1] = '\0';
            return 1;
        }
        // On the last pass left can drop below zero, which ends the loop. That happens when the
        // room is filled without a line feed.
        left -= kChunk;
        chunk += kChunk;
    }
    return 1;
}

bool WinCeFile::ReadExactly(void* buffer, std::uint32_t count) {
    // The position grows by the full count before the read, so it moves even on a short read or a
    // closed record.
    position += static_cast<std::int32_t>(count);
    if (!handle) return false;
    wce::DWORD got = 0;
    return wce::ReadFile(handle, buffer, count, &got, nullptr) && got == count;
}

int WinCeFile::ReadInt32(std::int32_t& value) {
    std::uint32_t v = 0;
    if (!ReadUInt32(v)) return 0;
    value = static_cast<std::int32_t>(v);
    return 1;
}

int WinCeFile::ReadUInt32(std::uint32_t& value) {
    std::uint8_t b[4];
    if (!ReadExactly(b, 4)) return 0;
    // Little-endian: the bytes 01 02 03 04 give 0x04030201.
    value = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
            static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    return 1;
}

int WinCeFile::ReadInt16(std::int16_t& value) {
    std::uint8_t b[2];
    if (!ReadExactly(b, 2)) return 0;
    // The bytes FF FF give 0xFFFF, which becomes -1 through the cast.
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | b[1] << 8));
    return 1;
}

int WinCeFile::Write(const void* bytes, std::uint32_t count) {
    if (!handle) return 0;
    wce::DWORD written = 0;
    const bool ok = wce::WriteFile(handle, bytes, count, &written, nullptr) && written == count;
    // The position grows by the bytes actually written, even when the write falls short.
    position += static_cast<std::int32_t>(written);
    return ok ? 1 : 0;
}

void AppendErrorLogLine(const char* text) {
    // A new log record is made for each line, so the file is opened and closed once per line.
    ErrorLogFile file;
    hostcommon::AppendLogLine(file, text);
}

char* IntToText(std::int32_t value, char* out, int) {
    // The magnitude in 64 bits: the most negative value has no 32-bit one.
    std::int64_t v = value;
    const bool negative = v < 0;
    if (negative) v = -v;
    char digits[12];
    int n = 0;
    // A do-while loop, so zero still writes one digit, "0".
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    char* p = out;
    if (negative) *p++ = '-';
    while (n > 0) *p++ = digits[--n];
    *p = '\0';
    return out;
}
