// The pocket device's image-loading role (gfx2d/image_files.h): the shell
// library decodes the file into a bitmap, which is redrawn into a 24-bit
// section and turned into the engine's RGBA picture with the colour key.
//
// The key is learnt as the bitmap holds it: pixel (0, 0) is read, the key is
// written there and read back, and the pixel is put back as it was, so no
// picture loses its corner to the probe.  PNG alpha does not pass through the
// 24-bit bitmap; a keyed PNG takes its transparency from the key alone.
#include <cstdlib>
#include <cstring>

#include "gfx2d/image_files.h"
#include "host/wince/wince_gdi.h"
#include "platform/wince/wince_file.h"

int LoadImageFile(RgbaImage& image, const char* fileName, std::uint32_t key) {
    image.Clear();
    std::u16string path;
    if (!MakeFilePath(fileName, path)) return 0;
    const wce::HBITMAP loaded = wce::SHLoadImageFile(path.c_str());
    if (!loaded) return 0;
    wce::BITMAP description;
    if (!wce::GetObjectW(loaded, static_cast<int>(sizeof description), &description)) {
        wce::DeleteObject(loaded);
        return 0;
    }
    const int w = description.bmWidth;
    const int h = description.bmHeight < 0 ? -description.bmHeight : description.bmHeight;
    // The picture's size is checked (in 64 bits) before anything is made.
    if (!ImageSizeAccepted(w, h)) {
        wce::DeleteObject(loaded);
        return 0;
    }
    const int stride = (3 * w + 3) & ~3;
    wce::BITMAPINFO info;
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = wce::BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<wce::DWORD>(h) * static_cast<wce::DWORD>(stride);
    void* bits = nullptr;
    const wce::HDC screen = wce::GetWindowDC(0);
    const wce::HBITMAP section = wce::CreateDIBSection(screen, &info, wce::DIB_RGB_COLORS, &bits, 0, 0);
    wce::ReleaseDC(0, screen);
    if (!section || !bits) {
        wce::DeleteObject(loaded);
        return 0;
    }

    const wce::HDC from = wce::CreateCompatibleDC(0), to = wce::CreateCompatibleDC(0);
    const wce::HGDIOBJ oldFrom = wce::SelectObject(from, loaded);
    const wce::HGDIOBJ oldTo = wce::SelectObject(to, section);
    if (key != kNoColourKey) {
        const wce::COLORREF corner = wce::GetPixel(from, 0, 0);
        wce::SetPixel(from, 0, 0, key);
        key = wce::GetPixel(from, 0, 0);
        wce::SetPixel(from, 0, 0, corner);
    }
    wce::BitBlt(to, 0, 0, w, h, from, 0, 0, wce::SRCCOPY);
    wce::SelectObject(from, oldFrom);
    wce::SelectObject(to, oldTo);
    wce::DeleteDC(from);
    wce::DeleteDC(to);

    if (!image.Resize(w, h)) {
        wce::DeleteObject(section);
        wce::DeleteObject(loaded);
        return 0;
    }
    const auto* rows = static_cast<const std::uint8_t*>(bits);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = rows + static_cast<std::size_t>(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            const std::uint8_t b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
            std::uint8_t* px = image.Pixel(x, y);
            px[0] = r;
            px[1] = g;
            px[2] = b;
            const std::uint32_t colour = r | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16;
            px[3] = key != kNoColourKey && colour == key ? 0 : 255;
        }
    }
    wce::DeleteObject(section);
    wce::DeleteObject(loaded);
    return 1;
}
