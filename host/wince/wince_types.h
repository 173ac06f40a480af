// The types and constants of the pocket device's system interface, as the
// platform layer above (platform/wince) passes and reads them: handles,
// rectangles, messages, bitmap and palette descriptions, the Game API's display
// properties, the raw frame buffer's record, the power status and the
// vibration note.  Only what that layer uses is here, written from the values
// it passes.
//
// Handles are numbers, never addresses: a window handle is a multiple of 4 (so a
// call may set the low bit as a flag), a file handle is an index into the file
// table, a GDI handle an index into the GDI table.  0 is no handle.
#pragma once

#include <cstdint>

#include "host/common/message_queue.h"
#include "host/common/window_messages.h"

namespace wce {

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using SHORT = std::int16_t;
using WCHAR = char16_t;
using LPCWSTR = const char16_t*;
using LPWSTR = char16_t*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HRESULT = std::int32_t;
using COLORREF = std::uint32_t;

using HWND = hostcommon::WindowId;
using HANDLE = std::uintptr_t;
using HINSTANCE = std::uintptr_t;
using HMODULE = std::uintptr_t;
using HDC = std::uintptr_t;
using HGDIOBJ = std::uintptr_t;
using HBITMAP = std::uintptr_t;
using HPALETTE = std::uintptr_t;
using HBRUSH = std::uintptr_t;
using FARPROC = void (*)();
using WNDPROC = hostcommon::WindowProcedure;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
inline constexpr HANDLE INVALID_HANDLE_VALUE = ~HANDLE{0};
inline constexpr DWORD INFINITE = 0xFFFFFFFFu;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
};

struct POINT {
    LONG x = 0, y = 0;
};

struct MSG {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

struct WNDCLASSW {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = 0;
    std::uintptr_t hIcon = 0;
    std::uintptr_t hCursor = 0;
    HBRUSH hbrBackground = 0;
    LPCWSTR lpszMenuName = nullptr;
    LPCWSTR lpszClassName = nullptr;
};

// Window styles and placement.
inline constexpr DWORD WS_VISIBLE = 0x10000000u;
inline constexpr DWORD WS_CAPTION = 0x00C00000u;
inline constexpr DWORD WS_SYSMENU = 0x00080000u;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000u;
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;
inline constexpr HWND HWND_TOPMOST = ~HWND{0};  // -1
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr UINT MOD_WIN = 0x0008;

// GDI.
struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;  // negative: rows stored from the top
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 0;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr;
};

struct BITMAPINFOHEADER {
    DWORD biSize = 0;
    LONG biWidth = 0;
    LONG biHeight = 0;
    WORD biPlanes = 0;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};

struct RGBQUAD {
    BYTE rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct PALETTEENTRY {
    BYTE peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
};

struct LOGPALETTE {
    WORD palVersion = 0;
    WORD palNumEntries = 0;
    PALETTEENTRY palPalEntry[256];
};

inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr DWORD SRCCOPY = 0x00CC0020u;
inline constexpr int WHITE_BRUSH = 0;

// The display driver's escape that reports the raw frame buffer, and its
// 24-byte answer.
inline constexpr int GETRAWFRAMEBUFFER = 0x00020001;
struct RawFrameBufferInfo {
    WORD wFormat = 0;
    WORD wBPP = 0;
    void* pFramePointer = nullptr;
    int cxStride = 0;
    int cyStride = 0;
    int cxPixels = 0;
    int cyPixels = 0;
};

// The Game API's description of the display.
struct GXDisplayProperties {
    DWORD cxWidth = 0;
    DWORD cyHeight = 0;
    LONG cbxPitch = 0;
    LONG cbyPitch = 0;
    LONG cBPP = 0;
    DWORD ffFormat = 0;
};
inline constexpr DWORD GX_FULLSCREEN = 0x01;

// System parameters.
inline constexpr UINT SPI_GETPLATFORMTYPE = 0x0101;
inline constexpr UINT SPI_GETOEMINFO = 0x0102;

// The extended power status (its first fields; the rest is not read).
struct SYSTEM_POWER_STATUS_EX2 {
    BYTE ACLineStatus = 0;
    BYTE BatteryFlag = 0;
    BYTE BatteryLifePercent = 0;
    BYTE Reserved1 = 0;
    DWORD BatteryLifeTime = 0;
    DWORD BatteryFullLifeTime = 0;
    BYTE Reserved2 = 0;
    BYTE BackupBatteryFlag = 0;
    BYTE BackupBatteryLifePercent = 0;
    BYTE Reserved3 = 0;
    DWORD BackupBatteryLifeTime = 0;
    DWORD BackupBatteryFullLifeTime = 0;
    WORD BatteryVoltage = 0;
    DWORD BatteryCurrent = 0;
    DWORD BatteryAverageCurrent = 0;
    DWORD BatteryAverageInterval = 0;
    DWORD BatterymAHourConsumed = 0;
    DWORD BatteryTemperature = 0;
    DWORD BackupBatteryVoltage = 0;
    BYTE BatteryChemistry = 0;
};
inline constexpr BYTE BATTERY_PERCENTAGE_UNKNOWN = 0xFF;

// The kernel's request for the device identity.
inline constexpr DWORD IOCTL_HAL_GET_DEVICEID = 0x01010054u;

// Vibration.
struct VIBRATENOTE {
    BYTE bAmplitude = 0;
    BYTE bFrequency = 0;
    WORD wDuration = 0;
};
inline constexpr int VDC_AMPLITUDE = 0;
inline constexpr int VDC_FREQUENCY = 1;

// Files.
inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

// Error codes of GetLastError.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_SHARING_VIOLATION = 32;
inline constexpr DWORD ERROR_FILE_EXISTS = 80;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
inline constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr DWORD ERROR_NOT_SUPPORTED = 50;

// The longest path the system takes, its terminating zero included.
inline constexpr int MAX_PATH = 260;

}  // namespace wce
