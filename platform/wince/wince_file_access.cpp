// The pocket device's bodies of the file-opening, log and debug-text roles
// (files/file_access.h, runtime/engine_log.h, platform/platform_roles.h).
//
// The shared code keeps its C streams: a name is resolved against the working
// folder (MakeFilePath) and opened on the device's file system.  Log lines go
// to the error log in \Temp, one line of the file for each line of text.
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "files/file_access.h"
#include "files/file_replacement.h"
#include "host/common/log_writer.h"
#include "host/common/wide_names.h"
#include "host/wince/wince_files.h"
#include "platform/platform_roles.h"
#include "platform/wince/wince_file.h"
#include "runtime/engine_log.h"

namespace {

std::FILE* OpenResolved(const char* name, const char16_t* mode) {
    std::u16string path;
    if (!MakeFilePath(name, path)) return nullptr;
    return wce::_wfopen(path.c_str(), mode);
}

}  // namespace

std::FILE* OpenFileForReading(const char* name) { return OpenResolved(name, u"rb"); }

std::FILE* OpenFileForWriting(const char* name, BasicString* opened) {
    std::FILE* f = OpenResolved(name, u"wb");
    if (f && opened) opened->AssignText(name);
    return f;
}

std::FILE* OpenFileForAppending(const char* name) { return OpenResolved(name, u"ab"); }

int ReplaceFileContents(const char* name, const std::uint8_t* data, std::size_t size) {
    // The device's file of that name (found without regard to case, or new),
    // replaced on the host by a complete new file.
    const BasicString host = HostPathOf(name);
    if (host.Length() == 0) return 0;
    return ReplaceFileWith(host.CStr(), data, size) == ReplaceResult::Replaced ? 1 : 0;
}

int RemoveFile(const char* name) {
    std::u16string path;
    if (!MakeFilePath(name, path)) return -1;
    return wce::DeleteFileW(path.c_str()) ? 0 : -1;
}

BasicString TempFolderBase() { return BasicString("\\Temp"); }

bool NamesOpenFile(const char* name, std::FILE* open) {
    const BasicString host = HostPathOf(name);
    struct stat openStatus {}, nameStatus {};
    return host.Length() != 0 && ::fstat(::fileno(open), &openStatus) == 0 &&
           ::stat(host.CStr(), &nameStatus) == 0 && nameStatus.st_dev == openStatus.st_dev &&
           nameStatus.st_ino == openStatus.st_ino;
}

bool ListWorkingFolder(const std::function<void(const char* name, bool isFolder)>& visit) {
    // The device has no current folder: the search names the working folder.
    const std::u16string search = hostcommon::WidenBytes(GetWorkingDir() + "\\*.*");
    wce::WIN32_FIND_DATAW found;
    const wce::HANDLE handle = wce::FindFirstFileW(search.c_str(), &found);
    if (handle == wce::INVALID_HANDLE_VALUE) return false;
    do {
        visit(hostcommon::NarrowUnits(found.cFileName).c_str(),
              (found.dwFileAttributes & wce::FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (wce::FindNextFileW(handle, &found));
    wce::FindClose(handle);
    return true;
}

// The working-folder command, beside the rest of what the shared code calls to
// reach the device's files.
BasicNumber SetWorkingDir(const BasicString& name) { return static_cast<BasicNumber>(SetWorkingDirText(name.CStr())); }

BasicString HostPathOf(const char* name) {
    std::string device, host;
    if (!MakeFilePathText(name, device) || !wcehost::DeviceToHostPath(device, true, host)) return BasicString();
    return BasicString(host.c_str());
}

void LogLine(const char* text) { AppendErrorLogLine(text); }
// No shader reaches it here (this program has no shader slots); a line of the
// log all the same.
void WriteErrorLog(const char* text) { AppendErrorLogLine(text); }

// Debug text is a line of the log as well.  A text that ends in its own line
// end, "\n" (as the call-by-name failure does) or "\r\n", has it taken as the
// end of that line, so the log holds no stray line end before the line's
// "\r\n"; a line feed inside the text is written as it is.
void DebugPrint(const BasicString& text) {
    std::string line(text.CStr());
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    WriteErrorLog(line.c_str());
}

void LogFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string all = hostcommon::FormatLogText(format, args);
    va_end(args);
    // One line of the log for each line of the text; the text's own final line
    // end ends its last line.
    std::size_t start = 0;
    while (start < all.size()) {
        const std::size_t end = all.find('\n', start);
        if (end == std::string::npos) {
            AppendErrorLogLine(all.substr(start).c_str());
            break;
        }
        AppendErrorLogLine(all.substr(start, end - start).c_str());
        start = end + 1;
    }
}

// Every line is on disk once it is written.
void LogFlush() {}
