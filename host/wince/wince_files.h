// The pocket device's file system on one host folder (the device root, see
// wince_device.h), reached through the device's file calls with UTF-16 names.
//
// A device name starts at the root ('\' or '/'; the device has no current
// folder, so a name without one starts there too); '\' and '/' both separate.
// Each component is looked up in its folder without regard to ASCII letter
// case, an exact match first, as the device's file system ignores case.  No
// name ever leaves the root: ".." above it, a component that is a symbolic link
// and a name of 1024 units or more are refused.  Files are opened without
// following links; a file opened without sharing is held with an exclusive
// lock, so a second such open fails with a sharing violation.  File handles are
// numbers in this layer's table.
//
// The first use makes the root with its \Temp folder and the folder of the
// program file.
#pragma once

#include <cstdio>
#include <string>

#include "host/wince/wince_types.h"

namespace wce {

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD shareMode, void* security, DWORD disposition,
                   DWORD attributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written, void* overlapped);
// The new position's low 32 bits, or INVALID_SET_FILE_POINTER with the last
// error set.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
BOOL CloseHandle(HANDLE handle);
BOOL DeleteFileW(LPCWSTR name);
BOOL CreateDirectoryW(LPCWSTR name, void* security);
// The program file's path on the device; a buffer too small gets the path cut
// to its size (last unit 0) and the answer is the buffer's size.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
// The C library's open by UTF-16 name and mode ("rb", "wb", "ab", ...).
std::FILE* _wfopen(LPCWSTR name, LPCWSTR mode);

DWORD GetLastError();
void SetLastError(DWORD error);

}  // namespace wce

namespace wcehost {

// The host path a device name stands for; with forCreate a missing last
// component is allowed (the name as given).  False when the name is refused
// or a folder on the way is missing.
bool DeviceToHostPath(const std::string& deviceName, bool forCreate, std::string& hostPath);
// Makes the root, \Temp and the program's folder when missing.
void PrepareDeviceFolders();
// Closes every open file handle (between tests).
void CloseAllFiles();

}  // namespace wcehost
