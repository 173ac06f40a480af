// The simulated device files and probes of the handheld.
//
// Descriptors are small tokens of this table, never host descriptors.  The
// environment chooses what exists (a bad value ends the program at start, see
// host/common/setting_values.h):
//   GAME_ABSENT      blank- or comma-separated list of devices that are missing:
//                    buttons, touch, battery, adc, drive, idbus
//   GAME_POINTERCAL  a host file whose text stands for /etc/pointercal
//   GAME_BATTERY     the raw value /dev/batt gives, 0..65535 (default 750, a
//                    full battery)
//   GAME_DEVICE_ID   the identity text the bus's identity chip answers, at most
//                    24 characters
#include "host/gp2x/gp2x_devices.h"

#include <errno.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "host/common/setting_values.h"

namespace gp2xhost {
namespace {

enum class Kind { Buttons, Touch, Pointercal, Battery, Adc, Drive };

struct OpenFile {
    Kind kind;
    std::size_t position = 0;  // for the calibration file
};

DeviceState g_state;
bool g_configured = false;
// Open files by descriptor - kFirstDescriptor: the program reads the buttons
// once for every key it asks about, so the lookup is an index.  Descriptors
// are never handed out twice.
constexpr int kFirstDescriptor = 1000;  // apart from the machine's own handles
std::vector<std::optional<OpenFile>> g_open;
int g_nextDescriptor = kFirstDescriptor;

OpenFile* FindOpen(int descriptor) {
    const auto index = static_cast<std::size_t>(static_cast<unsigned>(descriptor - kFirstDescriptor));
    if (descriptor < kFirstDescriptor || index >= g_open.size() || !g_open[index]) return nullptr;
    return &*g_open[index];
}

// The bus controller: its four registers and the identity chip's progress.
std::uint16_t g_busControl = 0, g_busMode = 0, g_busAddress = 0, g_busData = 0;
int g_receiveCount = 0;

constexpr std::uint16_t kTransferDone = 0x10;
constexpr std::uint16_t kModeTransmit = 0xF0;
constexpr std::uint16_t kModeReceive = 0xB0;
constexpr std::uint16_t kNextByte = 0xEF;
constexpr std::uint16_t kIdentityAddress = 0xA0;
constexpr unsigned long kDriveIdentityRequest = 0x307;
constexpr std::size_t kDriveIdentityOffset = 40;

// The identity chip answers this many bytes; a longer text would be cut.
constexpr std::size_t kBusIdentityBytes = 24;

// The device state the environment asks for; a bad setting ends the program
// (host/common/setting_values.h).
void Configure(DeviceState& s) {
    using hostcommon::RefuseSetting;
    using hostcommon::SettingText;
    s = DeviceState{};
    if (std::optional<std::string> id = SettingText("GAME_DEVICE_ID")) {
        if (id->size() > kBusIdentityBytes) RefuseSetting("GAME_DEVICE_ID", *id, "expected at most 24 characters");
        s.busIdentity = *id;
    }
    if (std::optional<std::string> list = SettingText("GAME_ABSENT")) {
        const std::vector<std::string> names = {"buttons", "touch", "battery", "adc", "drive", "idbus"};
        std::optional<std::vector<std::string>> absent = hostcommon::ParseNameList(*list, names);
        if (!absent)
            RefuseSetting("GAME_ABSENT", *list,
                          "expected device names separated by blanks or commas: buttons touch battery adc drive idbus");
        for (const std::string& name : *absent) {
            if (name == "buttons") s.buttonsPresent = false;
            if (name == "touch") s.touchPresent = false;
            if (name == "battery") s.battery.reset();
            if (name == "adc") s.adcLevel.reset();
            if (name == "drive") s.driveIdentity.reset();
            if (name == "idbus") s.busIdentity.reset();
        }
    }
    if (std::optional<std::string> file = SettingText("GAME_POINTERCAL")) {
        std::error_code ignored;
        if (std::filesystem::is_directory(*file, ignored))
            RefuseSetting("GAME_POINTERCAL", *file, "expected a file, not a folder");
        std::ifstream in(*file, std::ios::binary);
        if (!in) RefuseSetting("GAME_POINTERCAL", *file, std::string("expected a readable file: ") + std::strerror(errno));
        std::ostringstream text;
        text << in.rdbuf();
        if (in.bad()) RefuseSetting("GAME_POINTERCAL", *file, "expected a readable file");
        s.pointercal = text.str();
    }
    if (std::optional<std::string> level = SettingText("GAME_BATTERY")) {
        std::optional<long> v = hostcommon::ParseWholeNumber(*level, 0, 65535);
        if (!v) RefuseSetting("GAME_BATTERY", *level, "expected a raw battery reading from 0 to 65535");
        if (s.battery) s.battery = static_cast<std::uint16_t>(*v);
    }
}

void StoreLe16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>(v >> 8);
}

// The calibration the panel was set up with: the values of the calibration
// file where it has them, the driver's defaults otherwise.  Each value is
// clamped to 32 bits, as the input layer clamps it when it reads the file: the
// file's text is anyone's, and an unclamped value such as INT64_MIN would
// overflow the products and quotients below.
void Calibration(std::int64_t cal[7]) {
    const std::int64_t defaults[7] = {6203, 0, -1501397, 0, -4200, 16132680, 65536};
    std::copy(defaults, defaults + 7, cal);
    const DeviceState& s = Devices();
    if (!s.pointercal) return;
    std::istringstream words(s.pointercal->substr(0, 199));
    std::string w;
    for (int i = 0; i < 7 && (words >> w); ++i)
        cal[i] = std::clamp<long long>(std::strtoll(w.c_str(), nullptr, 10), INT32_MIN, INT32_MAX);
}

// The raw value r with (scale * r + offset) >> 16 == target, when there is one.
// With scale and offset in 32 bits and target an int, every step fits in 64.
std::uint16_t RawFor(int target, std::int64_t scale, std::int64_t offset) {
    if (scale == 0) return 0;
    std::int64_t wanted = static_cast<std::int64_t>(target) * 65536 - offset;
    std::int64_t r = wanted / scale;
    // Round so that scale * r + offset lands in [target << 16, (target + 1) << 16).
    if (scale > 0 && r * scale < wanted) ++r;
    if (scale < 0 && r * scale < wanted) --r;
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(r, 0, 65535));
}

}  // namespace

DeviceState& Devices() {
    if (!g_configured) {
        g_configured = true;
        Configure(g_state);
    }
    return g_state;
}

void ResetDevices() {
    g_configured = false;
    g_open.clear();
    g_busControl = g_busMode = g_busAddress = g_busData = 0;
    g_receiveCount = 0;
    Devices();
}

TouchSample RawSampleAt(int x, int y) {
    std::int64_t cal[7];
    Calibration(cal);
    TouchSample s;
    s.pen = 1;
    s.rawX = RawFor(x, cal[0], cal[2]);
    s.rawY = RawFor(y, cal[4], cal[5]);
    return s;
}

void PenDownAt(int x, int y) {
    DeviceState& s = Devices();
    s.penDown = true;
    s.pen = RawSampleAt(x, y);
    s.queued.clear();
}

void PenUp() {
    DeviceState& s = Devices();
    if (!s.penDown) return;
    s.penDown = false;
    s.queued.clear();
    TouchSample up = s.pen;
    up.pen = 0;
    s.queued.push_back(up);
}

bool IsPeripheralPath(const char* path) {
    static const char* const kPaths[] = {"/dev/GPIO", "/dev/touchscreen/wm97xx", "/etc/pointercal",
                                         "/dev/batt", "/dev/mmsp2adc",          "/dev/hda"};
    for (const char* p : kPaths)
        if (path && std::strcmp(path, p) == 0) return true;
    return false;
}

int OpenPeripheral(const char* path, int) {
    DeviceState& s = Devices();
    std::string p(path ? path : "");
    Kind kind;
    bool present;
    if (p == "/dev/GPIO") {
        kind = Kind::Buttons, present = s.buttonsPresent;
    } else if (p == "/dev/touchscreen/wm97xx") {
        kind = Kind::Touch, present = s.touchPresent;
    } else if (p == "/etc/pointercal") {
        kind = Kind::Pointercal, present = s.pointercal.has_value();
    } else if (p == "/dev/batt") {
        kind = Kind::Battery, present = s.battery.has_value();
    } else if (p == "/dev/mmsp2adc") {
        kind = Kind::Adc, present = s.adcLevel.has_value();
    } else if (p == "/dev/hda") {
        kind = Kind::Drive, present = s.driveIdentity.has_value();
    } else {
        present = false;
        kind = Kind::Buttons;
    }
    if (!present) {
        errno = ENOENT;
        return -1;
    }
    int d = g_nextDescriptor++;
    const auto index = static_cast<std::size_t>(d - kFirstDescriptor);
    if (g_open.size() <= index) g_open.resize(index + 1);
    g_open[index] = OpenFile{kind};
    return d;
}

long ReadDevice(int descriptor, void* buffer, std::size_t count) {
    OpenFile* open = FindOpen(descriptor);
    if (!open) {
        errno = EBADF;
        return -1;
    }
    DeviceState& s = Devices();
    auto* out = static_cast<unsigned char*>(buffer);
    switch (open->kind) {
        case Kind::Buttons: {
            unsigned char word[4];
            for (std::size_t i = 0; i < 4; ++i) word[i] = static_cast<unsigned char>(s.buttonWord >> (8 * i));
            std::size_t n = std::min<std::size_t>(count, 4);
            // The whole word in one store: the reader loads it as one word
            // right after (and it does so for every key the game asks about).
            if (n == 4)
                std::memcpy(out, word, 4);
            else
                std::memcpy(out, word, n);
            return static_cast<long>(n);
        }
        case Kind::Touch: {
            TouchSample sample;
            if (s.penDown) {
                sample = s.pen;
            } else if (!s.queued.empty()) {
                sample = s.queued.front();
                s.queued.pop_front();
            } else {
                errno = EAGAIN;
                return -1;
            }
            unsigned char record[16] = {};
            StoreLe16(record, sample.pen);
            StoreLe16(record + 2, sample.rawX);
            StoreLe16(record + 4, sample.rawY);
            std::size_t n = std::min<std::size_t>(count, sizeof record);
            std::memcpy(out, record, n);
            return static_cast<long>(n);
        }
        case Kind::Pointercal: {
            const std::string& text = *s.pointercal;
            std::size_t from = std::min(open->position, text.size());
            std::size_t n = std::min(count, text.size() - from);
            std::memcpy(out, text.data() + from, n);
            open->position += n;
            return static_cast<long>(n);
        }
        case Kind::Battery: {
            std::size_t n = std::min<std::size_t>(count, 2);
            unsigned char v[2];
            StoreLe16(v, *s.battery);
            std::memcpy(out, v, n);
            return static_cast<long>(n);
        }
        case Kind::Adc: {
            unsigned char v[4] = {};
            StoreLe16(v, *s.adcLevel);
            std::size_t n = std::min<std::size_t>(count, 4);
            std::memcpy(out, v, n);
            return static_cast<long>(n);
        }
        case Kind::Drive:
            return 0;
    }
    return -1;
}

int ClosePeripheral(int descriptor) {
    if (!FindOpen(descriptor)) {
        errno = EBADF;
        return -1;
    }
    g_open[static_cast<std::size_t>(descriptor - kFirstDescriptor)].reset();
    return 0;
}

int IoctlDevice(int descriptor, unsigned long request, void* record, std::size_t recordSize) {
    OpenFile* open = FindOpen(descriptor);
    if (!open || open->kind != Kind::Drive || request != kDriveIdentityRequest ||
        recordSize <= kDriveIdentityOffset) {
        errno = EINVAL;
        return -1;
    }
    auto* bytes = static_cast<unsigned char*>(record);
    std::memset(bytes, 0, recordSize);
    const std::string& id = *Devices().driveIdentity;
    std::size_t n = std::min(id.size(), recordSize - kDriveIdentityOffset - 1);
    std::memcpy(bytes + kDriveIdentityOffset, id.data(), n);
    return 0;
}

std::uint16_t ReadBusRegister(std::uint32_t offset) {
    bool transferring = Devices().busIdentity.has_value() && g_busAddress == kIdentityAddress &&
                        (g_busMode == kModeTransmit || g_busMode == kModeReceive);
    switch (offset) {
        case 0x0D00:
            return transferring ? static_cast<std::uint16_t>(g_busControl | kTransferDone)
                                : static_cast<std::uint16_t>(g_busControl & ~kTransferDone);
        case 0x0D02: return g_busMode;
        case 0x0D04: return g_busAddress;
        case 0x0D06: return g_busData;
        default: return 0;
    }
}

void WriteBusRegister(std::uint32_t offset, std::uint16_t value) {
    switch (offset) {
        case 0x0D00:
            g_busControl = value;
            // Each acknowledgement in receive mode clocks in the next byte; the
            // first one only completes the address phase.
            if (value == kNextByte && g_busMode == kModeReceive && Devices().busIdentity) {
                ++g_receiveCount;
                if (g_receiveCount >= 2) {
                    const std::string& id = *Devices().busIdentity;
                    std::size_t i = static_cast<std::size_t>(g_receiveCount - 2);
                    g_busData = i < id.size() ? static_cast<unsigned char>(id[i]) : 0;
                }
            }
            break;
        case 0x0D02:
            g_busMode = value;
            if (value == kModeReceive) g_receiveCount = 0;
            break;
        case 0x0D04: g_busAddress = value; break;
        case 0x0D06: g_busData = value; break;
        default: break;
    }
}

}  // namespace gp2xhost
