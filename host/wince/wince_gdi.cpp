// The device's drawing interface (see wince_gdi.h): a table of GDI objects and
// device contexts, by number.
#include "host/wince/wince_gdi.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "gfx2d/image_files.h"
#include "host/common/wide_names.h"
#include "host/wince/wince_files.h"
#include "host/wince/wince_panel.h"

namespace wcehost {
namespace {

// Bitmaps larger than this many bytes are not made.
constexpr std::int64_t kLargestBitmap = std::int64_t{256} << 20;

// A positive height stores rows bottom-up, the last stored row first on screen; stride is the byte
// length of one stored row.
struct Bitmap {
    int width = 0;
    int height = 0;  // negative: rows stored from the top
    int bitsPerPixel = 24;
    int stride = 0;
    std::vector<std::uint8_t> bits;

    int Rows() const { return height < 0 ? -height : height; }
    // The bytes of pixel (x, y), y counted from the top; null outside.
    std::uint8_t* At(int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= Rows()) return nullptr;
        // With height 10 stored bottom-up, y = 0 lands on stored row 9; a negative height stores y
        // as is.
        const int row = height > 0 ? Rows() - 1 - y : y;
        return bits.data() + static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(x) * (bitsPerPixel / 8);
    }
};

// Only the field matching kind is used: bitmap for bitmaps, palette for palettes, neither for the
// brush.
struct Object {
    enum class Kind { Bitmap, Palette, Brush } kind = Kind::Bitmap;
    Bitmap bitmap;
    std::vector<wce::PALETTEENTRY> palette;
};

// screen marks contexts from GetDC; bitmap 0 means nothing is selected, and drawing calls on such
// a context fail.
struct Context {
    bool screen = false;
    wce::HGDIOBJ bitmap = 0;  // selected
    wce::HPALETTE palette = 0;
};

struct GdiState {
    std::map<wce::HGDIOBJ, Object> objects;
    std::map<wce::HDC, Context> contexts;
    // Objects and contexts draw numbers from this one counter, so a number is never both.
    std::uintptr_t next = 0x4000;
    std::vector<wce::PALETTEENTRY> screenPalette;
    wce::HGDIOBJ whiteBrush = 0;  // made on first use, never deleted
};

GdiState& State() {
    // Made on the heap and never destroyed, so it is still there for calls made as the program
    // ends.
    static GdiState* state = new GdiState();
    return *state;
}

std::uintptr_t NextHandle() {
    const std::uintptr_t h = State().next;
    // Steps of 4: 0x4000, 0x4004, 0x4008; numbers are not reused until ResetGdi.
    State().next += 4;
    return h;
}

// Null for palettes, the brush and unknown handles.
Bitmap* BitmapOf(wce::HGDIOBJ object) {
    auto it = State().objects.find(object);
    return it != State().objects.end() && it->second.kind == Object::Kind::Bitmap ? &it->second.bitmap : nullptr;
}

Context* ContextOf(wce::HDC dc) {
    auto it = State().contexts.find(dc);
    return it == State().contexts.end() ? nullptr : &it->second;
}

Bitmap* SelectedBitmap(wce::HDC dc) {
    Context* c = ContextOf(dc);
    return c ? BitmapOf(c->bitmap) : nullptr;
}

// A bitmap of the given size and depth, rows 4-byte aligned; 0 when it is too
// large or not a size at all.
wce::HBITMAP MakeBitmap(int width, int height, int bitsPerPixel) {
    // The height's sign only chooses row order; widening to 64 bits keeps the negation of INT_MIN
    // from overflowing.
    const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    if (width <= 0 || rows <= 0 || (bitsPerPixel != 24 && bitsPerPixel != 32)) return 0;
    // Rounds each row up to a multiple of 4 bytes: 5 pixels at 24 bits is 15 bytes, stored as 16.
    const std::int64_t stride = (static_cast<std::int64_t>(width) * (bitsPerPixel / 8) + 3) & ~std::int64_t{3};
    if (stride * rows > kLargestBitmap) return 0;
    const wce::HBITMAP handle = NextHandle();
    Object& o = State().objects[handle];
    o.kind = Object::Kind::Bitmap;
    o.bitmap.width = width;
    o.bitmap.height = height;
    o.bitmap.bitsPerPixel = bitsPerPixel;
    o.bitmap.stride = static_cast<int>(stride);
    // New bitmaps start all zero.
    o.bitmap.bits.assign(static_cast<std::size_t>(stride * rows), 0);
    return handle;
}

bool IsTopDownBmp(const std::u16string& name) {
    // Read through the device's file system.
    std::FILE* f = wce::_wfopen(name.c_str(), u"rb");
    if (!f) return false;
    std::uint8_t header[26] = {};
    const bool whole = std::fread(header, 1, sizeof header, f) == sizeof header;
    std::fclose(f);
    if (!whole || header[0] != 'B' || header[1] != 'M') return false;
    const std::uint32_t infoSize = header[14] | header[15] << 8 | header[16] << 16 | static_cast<std::uint32_t>(header[17]) << 24;
    // The bytes at offsets 22 to 25 hold the signed height, so the top bit of byte 25 is its sign;
    // a negative height in a header of 40 bytes or more means rows stored from the top.
    return infoSize >= 40 && (header[25] & 0x80) != 0;
}

}  // namespace

// The palette last realized on a screen context; empty until then.
const std::vector<wce::PALETTEENTRY>& ScreenPalette() { return State().screenPalette; }

// Counts live objects and contexts together, the stock brush included once it has been made.
int GdiObjectCount() { return static_cast<int>(State().objects.size() + State().contexts.size()); }

// Drops every object and context, forgets the brush and the screen palette, and starts the counter
// again at 0x4000.
void ResetGdi() { State() = GdiState(); }

}  // namespace wcehost

namespace wce {

using wcehost::State;

// The window is ignored; each call makes a new screen context.
HDC GetDC(HWND) {
    const HDC dc = wcehost::NextHandle();
    State().contexts[dc].screen = true;
    return dc;
}

HDC GetWindowDC(HWND window) { return GetDC(window); }

// Removes any context, screen or memory alike.
int ReleaseDC(HWND, HDC dc) { return State().contexts.erase(dc) ? 1 : 0; }

HDC CreateCompatibleDC(HDC) {
    const HDC dc = wcehost::NextHandle();
    State().contexts[dc].screen = false;
    return dc;
}

BOOL DeleteDC(HDC dc) { return State().contexts.erase(dc) ? TRUE : FALSE; }

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    wcehost::Context* c = wcehost::ContextOf(dc);
    if (!c) return 0;
    // The stock brush is made by the GetStockObject call in the next test if it does not exist
    // yet.
    if (object == 0) return 0;
    // Selecting the stock brush takes the bitmap out: the answer is the bitmap that was selected,
    // or the brush when there was none.
    if (object == GetStockObject(WHITE_BRUSH)) {
        // What a context started with: its bitmap is deselected.
        const HGDIOBJ previous = c->bitmap;
        c->bitmap = 0;
        return previous ? previous : object;
    }
    if (wcehost::BitmapOf(object)) {
        const HGDIOBJ previous = c->bitmap;
        c->bitmap = object;
        // A context starts with no bitmap of the program's; the answer must
        // still be something to select back.
        return previous ? previous : GetStockObject(WHITE_BRUSH);
    }
    // A palette or the brush is accepted but changes nothing; an unknown handle gives 0.
    return State().objects.count(object) ? object : 0;
}

BOOL DeleteObject(HGDIOBJ object) {
    auto it = State().objects.find(object);
    // The stock brush can never be deleted.
    if (it == State().objects.end() || it->second.kind == wcehost::Object::Kind::Brush) return FALSE;
    for (const auto& entry : State().contexts)
        if (entry.second.bitmap == object) return FALSE;  // still selected
    // A palette is deleted even while a context still holds it; RealizePalette on that context
    // then answers 0.
    State().objects.erase(it);
    return TRUE;
}

int GetObjectW(HGDIOBJ object, int size, void* out) {
    wcehost::Bitmap* b = wcehost::BitmapOf(object);
    if (!b || !out || size < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP info;
    info.bmWidth = b->width;
    info.bmHeight = b->height;
    info.bmWidthBytes = b->stride;
    info.bmPlanes = 1;
    info.bmBitsPixel = static_cast<WORD>(b->bitsPerPixel);
    // Points into the bitmap's own storage, which stays in place until the bitmap is deleted or
    // ResetGdi runs, because map nodes do not move.
    info.bmBits = b->bits.data();
    std::memcpy(out, &info, sizeof info);
    return static_cast<int>(sizeof info);
}

// The argument is ignored: every stock object is the one white brush.
HGDIOBJ GetStockObject(int) {
    HGDIOBJ& brush = State().whiteBrush;
    if (!brush) {
        brush = wcehost::NextHandle();
        State().objects[brush].kind = wcehost::Object::Kind::Brush;
    }
    return brush;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
    if (bits) *bits = nullptr;
    // Only uncompressed one-plane sections are made, and MakeBitmap further limits them to 24 or
    // 32 bits.
    if (!info || usage != DIB_RGB_COLORS || info->bmiHeader.biCompression != BI_RGB || info->bmiHeader.biPlanes != 1)
        return 0;
    const HBITMAP handle =
        wcehost::MakeBitmap(info->bmiHeader.biWidth, info->bmiHeader.biHeight, info->bmiHeader.biBitCount);
    if (handle && bits) *bits = wcehost::BitmapOf(handle)->bits.data();
    return handle;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    wcehost::Bitmap* b = wcehost::SelectedBitmap(dc);
    std::uint8_t* p = b ? b->At(x, y) : nullptr;
    if (!p) return CLR_INVALID;
    // A COLORREF holds red in its low byte and blue in bits 16 to 23; the pixel stores blue,
    // green, red, so 0x0000FF (red) becomes the bytes 00 00 FF.
    p[0] = static_cast<std::uint8_t>(colour >> 16);
    p[1] = static_cast<std::uint8_t>(colour >> 8);
    p[2] = static_cast<std::uint8_t>(colour);
    return colour & 0xFFFFFF;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    wcehost::Bitmap* b = wcehost::SelectedBitmap(dc);
    const std::uint8_t* p = b ? b->At(x, y) : nullptr;
    if (!p) return CLR_INVALID;
    // The reverse of SetPixel: bytes B, G, R back to 0x00BBGGRR.
    return static_cast<COLORREF>(p[2]) | static_cast<COLORREF>(p[1]) << 8 | static_cast<COLORREF>(p[0]) << 16;
}

BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD operation) {
    wcehost::Bitmap* to = wcehost::SelectedBitmap(target);
    wcehost::Bitmap* from = wcehost::SelectedBitmap(source);
    if (!to || !from || operation != SRCCOPY) return FALSE;
    // Each pixel is checked against both bitmaps, so parts outside either are skipped and the call
    // still succeeds; three bytes are copied for each pixel. A width or height of 0 or less copies
    // nothing and answers TRUE.
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const std::uint8_t* s = from->At(sx + c, sy + r);
            std::uint8_t* d = to->At(x + c, y + r);
            if (s && d) std::memcpy(d, s, 3);
        }
    }
    return TRUE;
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    // Between 1 and 256 entries; the entries are copied, so the caller's LOGPALETTE may go away.
    if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 256) return 0;
    const HPALETTE handle = wcehost::NextHandle();
    wcehost::Object& o = State().objects[handle];
    o.kind = wcehost::Object::Kind::Palette;
    o.palette.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return handle;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
    wcehost::Context* c = wcehost::ContextOf(dc);
    if (!c) return 0;
    const HPALETTE previous = c->palette;
    // The handle is not checked here; with nothing selected before, the answer is the new palette
    // itself.
    c->palette = palette;
    return previous ? previous : palette;
}

UINT RealizePalette(HDC dc) {
    wcehost::Context* c = wcehost::ContextOf(dc);
    // Only a screen context with a live palette selected changes the screen palette; the answer is
    // its number of entries.
    if (!c || !c->screen) return 0;
    auto it = State().objects.find(c->palette);
    if (it == State().objects.end() || it->second.kind != wcehost::Object::Kind::Palette) return 0;
    State().screenPalette = it->second.palette;
    return static_cast<UINT>(it->second.palette.size());
}

int ExtEscape(HDC, int escape, int, const char*, int outSize, char* out) {
    // Only the raw frame buffer request is answered, and only when out has room for the whole
    // description.
    if (escape != GETRAWFRAMEBUFFER || !out || outSize < static_cast<int>(sizeof(RawFrameBufferInfo))) return 0;
    RawFrameBufferInfo info;
    if (!wcehost::DescribeRawFrameBuffer(info)) return 0;
    std::memcpy(out, &info, sizeof info);
    return 1;
}

HBITMAP SHLoadImageFile(LPCWSTR fileName) {
    const std::u16string wide(fileName ? fileName : u"");
    const std::string name = hostcommon::NarrowUnits(wide);
    RgbaImage image;
    // Tries BMP first and PNG second.
    if (!LoadBmpImage(image, name.c_str(), kNoColourKey) && !image.LoadPngImage(name.c_str(), kNoColourKey)) return 0;
    // A top-down BMP gets a negative height, so the bitmap stores its rows in the same order as
    // the file.
    const int height = wcehost::IsTopDownBmp(wide) ? -image.height : image.height;
    const HBITMAP handle = wcehost::MakeBitmap(image.width, height, 24);
    wcehost::Bitmap* b = wcehost::BitmapOf(handle);
    // 0 when the image is too large or has no size.
    if (!b) return 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* src = image.Pixel(x, y);
            // At counts y from the top for either row order, so the copy is the same for both; the
            // image's R, G, B bytes are written as B, G, R, and alpha is dropped.
            std::uint8_t* dst = b->At(x, y);
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    return handle;
}

}  // namespace wce
