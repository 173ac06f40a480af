// The device's drawing interface as far as the platform layer uses it: device
// contexts of the screen and in memory, bitmaps (those the shell's image loader
// makes and 24- or 32-bit device-independent sections), pixels read and set,
// rectangle copies between bitmaps, the palette of 8-bit displays, and the
// display driver's escape that reports the raw frame buffer.
//
// The shell's image loader reads BMP and PNG files from the device's file
// system into a 24-bit bitmap (alpha does not survive); a BMP stored from the
// top gives a bitmap whose height is negative, as such a file's is.
#pragma once

#include <vector>

#include "host/wince/wince_types.h"

namespace wce {

HDC GetDC(HWND window);
HDC GetWindowDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
// For a bitmap: fills a BITMAP record when size holds one; its size, or 0.
int GetObjectW(HGDIOBJ object, int size, void* out);
HGDIOBJ GetStockObject(int object);
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// The colour as the bitmap holds it, or CLR_INVALID outside the bitmap.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC dc, int x, int y);
BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD operation);
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
UINT RealizePalette(HDC dc);
// GETRAWFRAMEBUFFER fills a RawFrameBufferInfo; above 0 on success, 0 when the
// driver does not offer it.
int ExtEscape(HDC dc, int escape, int inSize, const char* in, int outSize, char* out);

// The shell library's image-file loader: a bitmap, or 0.
HBITMAP SHLoadImageFile(LPCWSTR fileName);

}  // namespace wce

namespace wcehost {

// The palette realised on the screen: 256 entries of R, G, B, or empty.
const std::vector<wce::PALETTEENTRY>& ScreenPalette();
// How many GDI objects and device contexts exist now (tests look for leaks).
int GdiObjectCount();
// Forgets every object and context and the realised palette (tests).
void ResetGdi();

}  // namespace wcehost
