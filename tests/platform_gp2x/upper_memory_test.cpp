// The upper-memory allocator: start-up with the memory module, the block table,
// first fit, freeing and the rejected pointers.
#include "platform/gp2x/upper_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/platform_gp2x/simulated_machine.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// Tests the allocator that hands out whole 1024-byte blocks of a mapped physical window. It tracks
// them in a table that holds a run's length in blocks at the run's first block and 0 elsewhere.
// Each test powers on the simulated machine with a MachineSetup, which decides which devices and
// modules start-up finds, and then starts the allocator with its standard output captured. The
// tests check the recorded host activity, first-fit placement, rounding up to whole blocks,
// exhaustion, zeroing, and the messages for pointers the allocator refuses.
class UpperMemoryTest : public SimulatedMachineTest {
protected:
    // Powering on first clears the previous start-up's mapping and activity, so the list and the
    // returned text hold this start-up's results only.
    std::string Init(const gp2xhost::MachineSetup& setup) {
        PowerOn(setup);
        CaptureStdout();
        InitUpperMemory();
        return GetCapturedStdout();
    }
    // Every test starts with the allocator already running on a default machine, and a test that
    // needs another machine calls Init or PowerOn again.
    void SetUp() override { Init({}); }
    std::uint8_t* Base() { return UpperMemoryBase(); }
};

TEST_F(UpperMemoryTest, StartUpLoadsTheModuleAndMapsTheWindow) {
    const struct {
        const char* name;
        gp2xhost::MachineSetup setup;
        std::vector<std::string> activity;
        const char* line;  // expected on standard output before "Got /dev/mem"
    } cases[] = {
        {"module missing",
         {false, false, true, true},
         {"open /etc/open2x failed", "open /dev/mmuhack failed", "shell /sbin/insmod mmuhack.o", "open /dev/mmuhack",
          "close /dev/mmuhack", "open /dev/mem", "map 0x02000000 0x02000000"},
         ""},
        {"module loaded",
         {false, true, true, true},
         {"open /etc/open2x failed", "open /dev/mmuhack", "close /dev/mmuhack", "open /dev/mem",
          "map 0x02000000 0x02000000"},
         ""},
        {"module does not load",
         {false, false, false, true},
         {"open /etc/open2x failed", "open /dev/mmuhack failed", "shell /sbin/insmod mmuhack.o",
          "open /dev/mmuhack failed", "open /dev/mem", "map 0x02000000 0x02000000"},
         "MMU hack failed\n"},
        {"Open2X",
         {true, false, true, true},
         {"open /etc/open2x", "close /etc/open2x", "shell /sbin/modprobe mmuhack", "open /dev/mem",
          "map 0x02000000 0x02000000"},
         "On Open2X modprobing mmuhack.o\n"},
    };
    // Each case goes through Init, which powers off first, so the activity from one case never
    // leaks into the next.
    for (const auto& c : cases) {
        std::string out = Init(c.setup);
        EXPECT_EQ(gp2xhost::MachineActivity(), c.activity) << c.name;
        ASSERT_NE(Base(), nullptr) << c.name;
        char got[64];
        // The mapped address differs from run to run, so the expected line is built from the base
        // that start-up actually returned.
        std::snprintf(got, sizeof got, "Got /dev/mem at %p\n", static_cast<void*>(Base()));
        EXPECT_EQ(out, std::string(c.line) + got) << c.name;
        // Whatever the setup, the window's first byte maps back to physical 0x02000000.
        EXPECT_EQ(UpperToPhysical(Base()), 0x02000000u);
    }
}

TEST_F(UpperMemoryTest, TheTableHoldsTheReservedRuns) {
    for (int i = 0; i < kUpperBlockCount; ++i) {
        // Four runs are reserved from the start, for example 512 blocks from block 16384, so block
        // 16896 is the first free block past that run.
        int expected = i == 16384 ? 512 : i == 17412 ? 150 : i == 19972 ? 150 : i == 22528 ? 32 : 0;
        ASSERT_EQ(UpperBlockTable[i], expected) << i;
    }
    // A second start-up while mapped changes nothing.
    void* p = UpperMalloc(10);
    // A block is still allocated here, and a start-up that finds the window already mapped leaves
    // the table as it is, so block 0 keeps its run of 1.
    InitUpperMemory();
    EXPECT_EQ(UpperBlockTable[0], 1);
    UpperFree(p);
}

TEST_F(UpperMemoryTest, RunsAreWholeBlocksFirstFit) {
    // Requests round up to whole blocks: 1 byte and 1024 bytes take one block each, and 1025 bytes
    // take two.
    std::uint8_t* a = static_cast<std::uint8_t*>(UpperMalloc(1));
    std::uint8_t* b = static_cast<std::uint8_t*>(UpperMalloc(1024));
    std::uint8_t* c = static_cast<std::uint8_t*>(UpperMalloc(1025));
    EXPECT_EQ(a, Base());
    EXPECT_EQ(b, Base() + 1024);
    EXPECT_EQ(c, Base() + 2048);
    EXPECT_EQ(UpperBlockTable[0], 1);
    EXPECT_EQ(UpperBlockTable[1], 1);
    EXPECT_EQ(UpperBlockTable[2], 2);
    // The size is that of the whole run, which is two blocks or 2048 bytes, while the run's second
    // block is not a start and gives 0.
    EXPECT_EQ(GetUpperSize(c), 2048);
    EXPECT_EQ(GetUpperSize(c + 1024), 0) << "second block of a run";
    // 0x02000000 plus the offset 2048 (0x800) gives 0x02000800.
    EXPECT_EQ(UpperToPhysical(c), 0x02000800u);

    // Freeing and asking again for the same size gives the same address.
    UpperFree(b);
    // Block 1 is now the first free block, and 1000 bytes need exactly one.
    EXPECT_EQ(UpperMalloc(1000), b);
    // A run that does not fit the hole goes past the runs in its way.
    UpperFree(a);
    UpperFree(b);
    // Blocks 0 and 1 are free, but c holds blocks 2 and 3, so three blocks first fit at block 4.
    std::uint8_t* d = static_cast<std::uint8_t*>(UpperMalloc(3 * 1024));
    EXPECT_EQ(d, Base() + 4 * 1024);
    EXPECT_EQ(UpperMalloc(2048), Base()) << "the freed pair at the start fits two blocks";
}

TEST_F(UpperMemoryTest, LargestRequestsAndExhaustion) {
    CaptureStdout();
    EXPECT_EQ(UpperMalloc(0), nullptr) << "0 bytes asks for 4M blocks";
    // 16 MiB plus one byte needs 16385 blocks, one more than the 16384 free blocks that come
    // before the first reserved run, so nothing fits. Each failure prints its message with no
    // newline.
    EXPECT_EQ(UpperMalloc(16 * 1024 * 1024 + 1), nullptr);
    EXPECT_EQ(GetCapturedStdout(), "UpperMalloc out of mem!UpperMalloc out of mem!");

    // 16 MiB is exactly 16384 blocks, which fill blocks 0 through 16383.
    EXPECT_EQ(UpperMalloc(16 * 1024 * 1024), Base()) << "blocks 0..16383 are the longest free stretch";
    // The last free stretch, 22560..32767, ends exactly at the table's end.
    std::uint8_t* last = static_cast<std::uint8_t*>(UpperMalloc(10208 * 1024));
    EXPECT_EQ(last, Base() + 22560u * 1024);
    // The first free block left is 16896, just past the 512-block reserved run.
    EXPECT_EQ(UpperMalloc(1), Base() + 16896u * 1024);
    // Every search now walks over the runs up to the very end of the table.
    CaptureStdout();
    // The longest gap left is 2410 blocks, so a request for 3000 blocks fails.
    EXPECT_EQ(UpperMalloc(3000 * 1024), nullptr);
    // The single blocks left: 16897..17411, 17562..19971 and 20122..22527.
    for (int i = 0; i < 515 + 2410 + 2406; ++i) ASSERT_NE(UpperMalloc(1), nullptr) << i;
    EXPECT_EQ(UpperMalloc(1), nullptr);
    EXPECT_EQ(GetCapturedStdout(), "UpperMalloc out of mem!UpperMalloc out of mem!");
}

TEST_F(UpperMemoryTest, ZeroedAllocation) {
    void* p = UpperMalloc(4096);
    std::memset(p, 0xAB, 4096);
    UpperFree(p);
    // 3000 bytes round up to three blocks, and these land at the start of the freed four-block
    // run.
    std::uint8_t* z = static_cast<std::uint8_t*>(UpperMallocZeroed(3000));
    ASSERT_EQ(z, p);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(z[i], 0) << i;
    EXPECT_EQ(z[3000], 0xAB) << "only size bytes are cleared";
}

TEST_F(UpperMemoryTest, RejectedAndMisalignedFrees) {
    std::uint8_t* p = static_cast<std::uint8_t*>(UpperMalloc(5000));
    int heapValue = 0;
    char line[96];

    CaptureStderr();
    // p + 4 lies inside a run without being its start. The allocator reports it and still frees
    // the run that contains it.
    UpperFree(p + 4);
    std::string err = GetCapturedStderr();
    std::snprintf(line, sizeof line, "delete error: %p\n", static_cast<void*>(p + 4));
    EXPECT_EQ(err, line);
    EXPECT_EQ(UpperBlockTable[0], 0) << "still frees the run that holds it";

    std::vector<std::int32_t> before(UpperBlockTable, UpperBlockTable + kUpperBlockCount);
    // The refused pointers are a stack variable, the byte just before the window, one byte past
    // the window's end, and the starts or insides of the four reserved runs.
    void* rejected[] = {&heapValue, p - 1, Base() + kUpperWindowSize,
                        // the reserved runs: frame buffers and the hardware's areas
                        Base() + 16384u * 1024, Base() + 17412u * 1024, Base() + 19972u * 1024 + 5,
                        Base() + 22528u * 1024 + 31 * 1024};
    for (void* r : rejected) {
        CaptureStderr();
        UpperFree(r);
        std::snprintf(line, sizeof line, "UpperFree of not UpperMalloced mem: %p\n", r);
        EXPECT_EQ(GetCapturedStderr(), line);
    }
    // None of the refused frees may change a single entry of the table.
    EXPECT_EQ(std::vector<std::int32_t>(UpperBlockTable, UpperBlockTable + kUpperBlockCount), before);

    CaptureStderr();
    EXPECT_EQ(GetUpperSize(&heapValue), -1);
    std::snprintf(line, sizeof line, "GetUpperSize of not UpperMalloced mem: %p\n", static_cast<void*>(&heapValue));
    EXPECT_EQ(GetCapturedStderr(), line);
    // The start of a reserved run is accepted, and its size is 150 blocks.
    EXPECT_EQ(GetUpperSize(Base() + 17412u * 1024), 150 * 1024);
}

TEST_F(UpperMemoryTest, ReleaseForgetsAndAFreshStartClears) {
    void* p = UpperMalloc(100);
    // Releasing unmaps the window and closes the memory device, which shows as the last recorded
    // activity.
    ReleaseUpperMemory();
    EXPECT_EQ(UpperMemoryBase(), nullptr);
    EXPECT_EQ(gp2xhost::MachineActivity().back(), "close /dev/mem");
    InitUpperMemory();
    EXPECT_EQ(UpperBlockTable[0], 0) << "earlier allocations are forgotten";
    // After a fresh start-up the table is empty again, so the first request gets p's old address.
    EXPECT_EQ(UpperMalloc(100), p);
}

TEST_F(UpperMemoryTest, WithoutTheMemoryDeviceNothingIsHandedOut) {
    // With this setup, start-up reports that it cannot map memory and leaves the base null. Every
    // later call then fails without touching any memory.
    PowerOn({false, true, true, false});
    CaptureStderr();
    CaptureStdout();
    InitUpperMemory();
    std::string out = GetCapturedStdout();
    EXPECT_EQ(GetCapturedStderr(), "Could not map /dev/mem\n");
    EXPECT_EQ(out.find("Got /dev/mem"), std::string::npos);
    EXPECT_EQ(UpperMemoryBase(), nullptr);
    CaptureStdout();
    CaptureStderr();
    EXPECT_EQ(UpperMalloc(100), nullptr);
    EXPECT_EQ(UpperMallocZeroed(100), nullptr);
    int local = 0;
    UpperFree(&local);
    EXPECT_EQ(GetUpperSize(&local), -1);
    // Only standard output is checked here, so the error text is thrown away.
    GetCapturedStderr();
    EXPECT_EQ(GetCapturedStdout(), "UpperMalloc out of mem!UpperMalloc out of mem!");
}

}  // namespace
