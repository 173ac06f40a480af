// The blitter operations: their command words in order and what they do to the
// pixels of the simulated memory.
#include "platform/gp2x/gp2x_blitter.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/gp2x/gp2x_chip.h"
#include "tests/platform_gp2x/io_trace.h"
#include "tests/platform_gp2x/simulated_machine.h"

namespace {

using namespace iotrace;

// Each test runs on the simulated machine with the display already opened, so the back buffer is
// the 320-pixel-wide frame that the blitter writes into. The pixel tests rely on opening having
// left that frame cleared to zero.
class BlitterTest : public SimulatedMachineTest {
protected:
    void SetUp() override {
        SimulatedMachineTest::SetUp();
        OpenDisplay();
        back_ = gDisplay.backBuffer;
    }
    std::uint16_t& Back(int x, int y) { return back_[y * 320 + x]; }
    // A picture in upper memory: value 100 * row + column + 1 (3 x 3 unless said).
    std::uint16_t* Picture(int w, int h) {
        // The picture is allocated in upper memory so that UpperToPhysical can give the blitter a
        // physical address for it. Each pixel takes 2 bytes, so a row is w * 2 bytes.
        auto* p = static_cast<std::uint16_t*>(UpperMalloc(static_cast<std::uint32_t>(w * h * 2)));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p[y * w + x] = static_cast<std::uint16_t>(100 * y + x + 1);
        return p;
    }
    std::uint16_t* back_ = nullptr;
};

TEST_F(BlitterTest, CopyWords) {
    gp2xhost::StartIoTrace();
    // This copies a 3 x 2 block from (3, 2) of a picture with 640-byte rows to (1, 0). The source
    // byte offset is 2 * 640 + 3 * 2 = 1286, which is the figure the comment below uses.
    BlitterCopy(0x02000000, 3, 2, 640, 1, 0, 4, 2);
    // Source 0x02000000 + 1286 starts mid-word: aligned down, odd bit set; so
    // does destination pixel 1.
    EXPECT_EQ(gp2xhost::TakeIoTrace(),
              OperationTrace({BlitWrite(0x04, 0x03381000), BlitWrite(0x00, 0x30), BlitWrite(0x08, 640),
                              BlitWrite(0x10, 0x02000504), BlitWrite(0x14, 640), BlitWrite(0x20, 0),
                              BlitWrite(0x0C, 0x1B0), BlitWrite(0x30, 0x7CC), BlitWrite(0x2C, 0x00020004)}));

    // With the destination at (6, 3), the start lands 3 * 640 + 6 * 2 bytes into the back buffer.
    // The key colour 0xF810 shows in the upper half of the 0x30 word, where the plain copy has
    // zero.
    gp2xhost::StartIoTrace();
    BlitterCopyKeyed(0x02000400, 0, 0, 64, 6, 3, 32, 16, 0xF810);
    EXPECT_EQ(gp2xhost::TakeIoTrace(),
              OperationTrace({BlitWrite(0x04, 0x03381000 + 3 * 640 + 12), BlitWrite(0x00, 0x20), BlitWrite(0x08, 640),
                              BlitWrite(0x10, 0x02000400), BlitWrite(0x14, 64), BlitWrite(0x20, 0),
                              BlitWrite(0x0C, 0x1A0), BlitWrite(0x30, 0xF8100FCC), BlitWrite(0x2C, 0x00100020)}));
}

TEST_F(BlitterTest, FillAndClearWords) {
    gp2xhost::StartIoTrace();
    // The fill at x 5 shows as 8 bytes in rather than 10, so the destination is rounded down to a
    // word. The 0x2C word carries the height 2 above the width 3.
    BlitterFill(5, 6, 3, 2, 0x1234);
    EXPECT_EQ(gp2xhost::TakeIoTrace(),
              OperationTrace({BlitWrite(0x04, 0x03381000 + 6 * 640 + 8), BlitWrite(0x00, 0x30), BlitWrite(0x08, 640),
                              BlitWrite(0x0C, 0), BlitWrite(0x20, 0x30), BlitWrite(0x24, 0x1234),
                              BlitWrite(0x28, 0x1234), BlitWrite(0x2C, 0x00020003), BlitWrite(0x30, 0x7F0)}));
    gp2xhost::StartIoTrace();
    // The clear covers the whole back buffer: its size word 0x00F00140 is 240 above 320.
    BlitterClear();
    EXPECT_EQ(gp2xhost::TakeIoTrace(),
              OperationTrace({BlitWrite(0x04, 0x03381000), BlitWrite(0x00, 0x20), BlitWrite(0x08, 640),
                              BlitWrite(0x20, 0x30), BlitWrite(0x24, 0), BlitWrite(0x28, 0),
                              BlitWrite(0x2C, 0x00F00140), BlitWrite(0x30, 0x3F0)}));
    gp2xhost::StartIoTrace();
    // BlitterComplete reads the status at 0x34 and sees 0 before its own writes. Afterwards it
    // reads 1 and then 0, so it keeps polling until the busy bit has dropped.
    BlitterComplete();
    std::vector<gp2xhost::IoAccess> expected = {BlitRead(0x34, 0)};
    for (const auto& a : CompletionWrites()) expected.push_back(a);
    expected.push_back(BlitRead(0x34, 1));
    expected.push_back(BlitRead(0x34, 0));
    EXPECT_EQ(gp2xhost::TakeIoTrace(), expected);
}

TEST_F(BlitterTest, FillAndClearPixels) {
    // The back buffer is painted 0x5555 first so that the edge of the fill is visible. The loops
    // check a one-pixel ring around the 3 x 2 rectangle as well as its inside.
    for (int i = 0; i < 320 * 240; ++i) back_[i] = 0x5555;
    BlitterFill(5, 6, 3, 2, 0x1234);
    for (int y = 5; y <= 8; ++y) {
        for (int x = 4; x <= 8; ++x) {
            bool inside = x >= 5 && x <= 7 && y >= 6 && y <= 7;
            EXPECT_EQ(Back(x, y), inside ? 0x1234 : 0x5555) << x << "," << y;
        }
    }
    BlitterClear();
    // The clear zeroes every pixel, and none of these operations was refused.
    for (int i = 0; i < 320 * 240; ++i) ASSERT_EQ(back_[i], 0) << i;
    EXPECT_EQ(gp2xhost::BlitterActivity().refused, 0);
}

TEST_F(BlitterTest, CopyPixelsFromOddRowsOfAnOddWidthPicture) {
    std::uint16_t* picture = Picture(3, 3);
    // Rows 1 and 2 start 6 and 12 bytes in: row 1 begins mid-word although x is 0.
    BlitterCopy(UpperToPhysical(picture), 0, 1, 6, 10, 20, 3, 2);
    const std::uint16_t expected[2][3] = {{101, 102, 103}, {201, 202, 203}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(Back(10 + x, 20 + y), expected[y][x]) << x << "," << y;
    // The untouched neighbours on either side show that aligning a mid-word start does not spill
    // into the adjacent pixels.
    EXPECT_EQ(Back(9, 20), 0);
    EXPECT_EQ(Back(13, 20), 0);
    // An odd source column on an even row: starts mid-word as well.
    BlitterCopy(UpperToPhysical(picture), 1, 0, 6, 11, 30, 2, 1);
    EXPECT_EQ(Back(11, 30), 2);
    EXPECT_EQ(Back(12, 30), 3);
    EXPECT_EQ(Back(10, 30), 0);
}

TEST_F(BlitterTest, KeyedCopyLeavesTheDestinationUnderKeyPixels) {
    std::uint16_t* picture = Picture(4, 2);
    // In the 4-wide picture, indexes 1 and 6 are pixel (1, 0) and pixel (2, 1). Both are set to
    // the key colour.
    picture[1] = 0xF810;
    picture[6] = 0xF810;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) Back(50 + x, 60 + y) = 0x0777;
    // The source stride is 8 bytes, which is 4 pixels.
    BlitterCopyKeyed(UpperToPhysical(picture), 0, 0, 8, 50, 60, 4, 2, 0xF810);
    const std::uint16_t expected[2][4] = {{1, 0x0777, 3, 4}, {101, 102, 0x0777, 104}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Back(50 + x, 60 + y), expected[y][x]) << x << "," << y;
    // The plain copy takes the key colour like any other.
    BlitterCopy(UpperToPhysical(picture), 0, 0, 8, 50, 60, 4, 1);
    EXPECT_EQ(Back(51, 60), 0xF810);
}

TEST_F(BlitterTest, OperationsReachingOutsideMemoryAreRefused) {
    // Refusals are reported on stderr, so stderr is captured here to check the message.
    testing::internal::CaptureStderr();
    const gp2xhost::BlitterCounts before = gp2xhost::BlitterActivity();
    BlitterCopy(0x01000000, 0, 0, 640, 0, 0, 10, 10);  // below the upper memory
    BlitterCopy(0x03FFFF00, 0, 0, 640, 0, 0, 10, 10);  // runs past its end
    BlitterFill(0, 100000, 10, 10, 0xFFFF);            // destination far past the back buffer
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(gp2xhost::BlitterActivity().refused, before.refused + 3);
    EXPECT_NE(err.find("operation refused"), std::string::npos);
    // Refused operations write nothing: the back buffer is still all zero.
    for (int i = 0; i < 320 * 240; ++i) ASSERT_EQ(back_[i], 0) << i;
}

}  // namespace
