// The handheld's answers to the platform queries.  The battery and identity are
// read through the device layer: the battery devices, the drive-identity
// request and the bus controller of the system chip, whose identity chip
// answers at bus address 0xA0.  A probe that is missing gives the fallback
// answer.
#include "platform/gp2x/gp2x_platform_info.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/gp2x/gp2x_devices.h"
#include "host/gp2x/gp2x_machine.h"
#include "platform/gp2x/gp2x_input.h"
#include "platform/platform_roles.h"
#include "runtime/string/number_text.h"

namespace {

constexpr std::uint32_t kBusControl = 0x0D00;
constexpr std::uint32_t kBusMode = 0x0D02;
constexpr std::uint32_t kBusAddress = 0x0D04;
constexpr std::uint32_t kBusData = 0x0D06;
constexpr std::uint16_t kTransferDone = 0x10;
// WaitBusTransfer polls the done bit at most this many times and then reports failure.
constexpr long kBusPolls = 10000000;
constexpr int kIdentityBytes = 24;
constexpr unsigned long kDriveIdentityRequest = 0x307;
constexpr std::size_t kDriveIdentityRecord = 512;
constexpr std::size_t kDriveIdentityText = 40;
const char kNoIdentity[] = "NY75KM";

void Bus(std::uint32_t offset, std::uint16_t value) { gp2xhost::WriteBusRegister(offset, value); }

// The identity text is read from offset 40 of the 512-byte record, and the last byte is zeroed so
// the string always ends inside it. If the device cannot be opened or the request fails,
// kNoIdentity is returned.
BasicString DriveIdentity() {
    int fd = gp2xhost::OpenDevice("/dev/hda", O_RDONLY | O_NONBLOCK);
    if (fd < 0) return BasicString(kNoIdentity);
    unsigned char record[kDriveIdentityRecord] = {};
    int r = gp2xhost::IoctlDevice(fd, kDriveIdentityRequest, record, sizeof record);
    gp2xhost::CloseDevice(fd);
    if (r < 0) return BasicString(kNoIdentity);
    record[kDriveIdentityRecord - 1] = 0;
    return BasicString(reinterpret_cast<const char*>(record + kDriveIdentityText));
}

}  // namespace

int WaitBusTransfer() {
    for (long i = 0; i < kBusPolls; ++i)
        if (gp2xhost::ReadBusRegister(kBusControl) & kTransferDone) return 1;
    return 0;
}

// Each stage runs only if the previous transfer completed. Every byte read also writes a
// terminator after it, so buffer must hold 25 chars; PlatformAnswer passes 32. The closing writes
// run even after a failure, and the result is 1 only when all 24 bytes arrived.
int ReadDeviceId(char* buffer) {
    int read = 0;
    Bus(kBusControl, 0xEF);
    Bus(kBusAddress, 0xA0);
    Bus(kBusMode, 0x10);
    buffer[0] = 0;
    // Address the chip, send the register address, then turn round to receive.
    bool ok = true;
    Bus(kBusData, 0xA0);
    Bus(kBusMode, 0xF0);
    ok = WaitBusTransfer();
    if (ok) {
        Bus(kBusData, 0x00);
        Bus(kBusControl, 0xEF);
        ok = WaitBusTransfer();
    }
    if (ok) {
        Bus(kBusData, 0x20);
        Bus(kBusControl, 0xEF);
        ok = WaitBusTransfer();
    }
    if (ok) {
        // The chip is addressed again and the mode changes before bytes are received.
        Bus(kBusData, 0xA0);
        Bus(kBusMode, 0xB0);
        Bus(kBusControl, 0xEF);
        ok = WaitBusTransfer();
    }
    for (; ok && read < kIdentityBytes; ++read) {
        Bus(kBusControl, 0xEF);
        if (!(ok = WaitBusTransfer())) break;
        buffer[read] = static_cast<char>(gp2xhost::ReadBusRegister(kBusData) & 0xFF);
        buffer[read + 1] = 0;
    }
    Bus(kBusMode, 0x90);
    Bus(kBusControl, 0xEF);
    ::usleep(10000);
    Bus(kBusControl, 0x40);
    Bus(kBusMode, 0);
    return read == kIdentityBytes ? 1 : 0;
}

// /dev/batt is tried first. Its value is clamped between 678 (0) and 745 (100) and is linear
// between them; for example, 712 gives 34*100/67 = 50. A short read gives 0.
int ReadBatteryLevel() {
    int fd = gp2xhost::OpenDevice("/dev/batt", O_RDONLY);
    if (fd >= 0) {
        unsigned char bytes[2] = {};
        long n = gp2xhost::ReadDevice(fd, bytes, 2);
        gp2xhost::CloseDevice(fd);
        unsigned v = n == 2 ? static_cast<unsigned>(bytes[0] | (bytes[1] << 8)) : 0;
        if (v > 745) return 100;
        if (v <= 678) return 0;
        return static_cast<int>(static_cast<float>(v - 678) * 100.0f / 67.0f);
    }
    // values[0] defaults to 3, so a missing ADC device or a short read reports 0. Levels 0, 1 and
    // 2 map to 100, 67 and 33.
    std::uint16_t values[2] = {3, 0};
    fd = gp2xhost::OpenDevice("/dev/mmsp2adc", O_RDONLY);
    if (fd >= 0) {
        unsigned char bytes[4];
        long n = gp2xhost::ReadDevice(fd, bytes, 4);
        gp2xhost::CloseDevice(fd);
        if (n >= 2) values[0] = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
        if (n >= 4) values[1] = static_cast<std::uint16_t>(bytes[2] | (bytes[3] << 8));
    }
    switch (values[0]) {
        case 0: return 100;
        case 1: return 67;
        case 2: return 33;
        default: return 0;
    }
}

// An empty key names the platform and any GLEXT: query answers "0". An ID comes from the bus chip,
// or from the drive when that fails. An unknown key returns false and leaves answer untouched.
bool PlatformAnswer(const char* k, BasicString& answer) {
    if (k[0] == 0) {
        answer.AssignText("GP2X");
    } else if (std::strncmp(k, "GLEXT:", 6) == 0) {
        answer.AssignText("0");
    } else if (std::strcmp(k, "ID") == 0) {
        char buffer[32] = {};
        answer = ReadDeviceId(buffer) ? BasicString(buffer) : DriveIdentity();
    } else if (std::strcmp(k, "DEVICE") == 0) {
        // The device name depends only on whether the touch screen opened.
        answer.AssignText(gInput && gInput->touchDescriptor >= 0 ? "F200" : "F100");
    } else if (std::strcmp(k, "BATTERY") == 0) {
        answer = NumberToString(ReadBatteryLevel());
    } else {
        return false;
    }
    return true;
}
