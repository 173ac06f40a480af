// The handheld's device files and probes, simulated: the button word behind
// /dev/GPIO, the touch-screen samples behind /dev/touchscreen/wm97xx, the
// pointer calibration file /etc/pointercal, the battery devices /dev/batt and
// /dev/mmsp2adc, the drive identity of /dev/hda and the identity chip on the
// system chip's bus controller.
//
// The platform layer opens, reads and closes these paths exactly as it would on
// the device, through the functions below; nothing here ever touches a file or
// device of the host.  Each device has an "absent" mode in which opening it
// fails, so the platform's fallbacks can be run.  The state is one object that
// tests set directly; programs take it from the environment (see README).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace gp2xhost {

// One 16-byte sample of the touch-screen driver: pen (0 = up), raw x, raw y.
struct TouchSample {
    std::uint16_t pen = 0;
    std::uint16_t rawX = 0;
    std::uint16_t rawY = 0;
};

struct DeviceState {
    // /dev/GPIO: the word of buttons held down.
    bool buttonsPresent = true;
    std::uint32_t buttonWord = 0;

    // /dev/touchscreen/wm97xx: while the pen is down every read gives a fresh
    // sample at the pen's position; lifting it queues one pen-up sample.
    bool touchPresent = true;
    bool penDown = false;
    TouchSample pen;
    std::deque<TouchSample> queued;

    // /etc/pointercal: its text, or none (the file does not exist).
    std::optional<std::string> pointercal;

    // /dev/batt: the raw 16-bit level; /dev/mmsp2adc: its first value.
    std::optional<std::uint16_t> battery = std::uint16_t{750};
    std::optional<std::uint16_t> adcLevel;

    // /dev/hda's identity text, and the identity chip on the bus controller
    // (24 bytes answered at bus address 0xA0).
    std::optional<std::string> driveIdentity;
    std::optional<std::string> busIdentity;
};

// The one simulated device; the first use reads the environment.
DeviceState& Devices();
// Back to the state the environment gives (tests start from here).
void ResetDevices();

// The touch screen's calibration as /etc/pointercal gives it (defaults where the
// file has no value), and the raw sample that lands on screen point (x, y).
TouchSample RawSampleAt(int x, int y);
void PenDownAt(int x, int y);
void PenUp();

// The machine's OpenDevice and CloseDevice (gp2x_machine.h) hand these paths
// and their handles to the functions below.  Absent devices fail with -1
// (errno ENOENT).  Reads of the touch screen never block: nothing queued gives
// -1 (errno EAGAIN).
bool IsPeripheralPath(const char* path);
int OpenPeripheral(const char* path, int flags);
int ClosePeripheral(int descriptor);
long ReadDevice(int descriptor, void* buffer, std::size_t count);
// The drive-identity request (0x307): fills the record with the identity text at
// byte offset 40; -1 when the drive does not answer.
int IoctlDevice(int descriptor, unsigned long request, void* record, std::size_t recordSize);

// The system chip's bus controller (16-bit registers at 0x0D00..0x0D06): the
// identity chip answers when present; when absent, no transfer ever finishes.
std::uint16_t ReadBusRegister(std::uint32_t offset);
void WriteBusRegister(std::uint32_t offset, std::uint16_t value);

}  // namespace gp2xhost
