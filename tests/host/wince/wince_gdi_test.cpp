// The drawing interface as image loading uses it: sections, pixels, copies.
#include "host/wince/wince_gdi.h"

#include <gtest/gtest.h>

#include "tests/support/wince_device.h"

namespace {

using namespace wce;

TEST(DeviceGdi, SectionsPixelsAndCopies) {
    testsupport::FreshDevice device;
    BITMAPINFO info;
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = 2;  // rows from the bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    const HBITMAP a = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
    ASSERT_NE(a, 0u);
    ASSERT_NE(bits, nullptr);
    info.bmiHeader.biHeight = -2;  // rows from the top
    void* topBits = nullptr;
    const HBITMAP b = CreateDIBSection(0, &info, DIB_RGB_COLORS, &topBits, 0, 0);
    BITMAP d;
    ASSERT_EQ(GetObjectW(b, sizeof d, &d), static_cast<int>(sizeof d));
    EXPECT_EQ(d.bmHeight, -2);
    EXPECT_EQ(d.bmWidthBytes, 12);
    EXPECT_EQ(GetObjectW(b, 4, &d), 0) << "too small a record";

    const HDC da = CreateCompatibleDC(0), db = CreateCompatibleDC(0);
    const HGDIOBJ oldA = SelectObject(da, a), oldB = SelectObject(db, b);
    EXPECT_EQ(SetPixel(da, 0, 0, 0x123456), 0x123456u);
    EXPECT_EQ(SetPixel(da, 3, 0, 0x123456), CLR_INVALID);
    EXPECT_EQ(GetPixel(da, 0, -1), CLR_INVALID);
    // Pixel (0, 0) of a bottom-up section is in its last row: B, G, R.
    const auto* row = static_cast<const std::uint8_t*>(bits) + 12;
    EXPECT_EQ(row[0], 0x12);
    EXPECT_EQ(row[2], 0x56);
    EXPECT_TRUE(BitBlt(db, 0, 0, 3, 2, da, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(db, 0, 0), 0x123456u);
    EXPECT_EQ(static_cast<const std::uint8_t*>(topBits)[0], 0x12) << "the top row first";
    EXPECT_FALSE(DeleteObject(a)) << "still selected";
    SelectObject(da, oldA);
    SelectObject(db, oldB);
    EXPECT_TRUE(DeleteDC(da));
    EXPECT_TRUE(DeleteDC(db));
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_TRUE(DeleteObject(b));

    // Sizes that are no picture, or too large for memory, make nothing.
    for (const std::int32_t w : {0, -3, 1 << 20}) {
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = 1 << 20;
        EXPECT_EQ(CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0), 0u) << w;
        EXPECT_EQ(bits, nullptr);
    }
    EXPECT_EQ(wcehost::GdiObjectCount(), 1) << "only the stock brush is left";
}

}  // namespace
