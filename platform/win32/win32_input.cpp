// The desktop's input object (see win32_input.h) and its bodies of the input
// role: the key-state command and Input().
#include "platform/win32/win32_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "host/common/window_messages.h"
#include "platform/win32/error_log.h"
#include "runtime/input_commands.h"
#include "runtime/numeric_convert.h"

namespace {

// The cooperative levels of the mouse device.
constexpr std::int32_t kExclusive = 5;
// Shared level: the mouse device is read while the system pointer stays usable.
constexpr std::int32_t kShared = 6;
// Where a hidden pointer is pinned between reads without the mouse device.
constexpr int kPinX = 200, kPinY = 200;
constexpr int kVkLButton = 0x01, kVkRButton = 0x02, kVkMButton = 0x04;
// Bounds how many keyboard messages one poll drains, so a flood of messages cannot stall a frame.
constexpr int kMessagesPerPoll = 4096;

// One row of the fallback table used when no keyboard device is present: a scan code and the
// Windows virtual-key code it stands for.
struct TableEntry {
    int scanCode;
    std::uint16_t virtualKey;
};

// Scan codes to the virtual keys of a German layout; every other code names
// no key (255).  Scan code 0, which no key sends, stands for Return.
constexpr TableEntry kFixedTable[] = {
    {0, 0x0D},   {1, 0x1B},   {2, 0x31},   {3, 0x32},   {4, 0x33},   {5, 0x34},   {6, 0x35},   {7, 0x36},
    {8, 0x37},   {9, 0x38},   {10, 0x39},  {11, 0x30},  {12, 0xDB},  {13, 0xDD},  {14, 0x08},  {15, 0x09},
    {16, 0x51},  {17, 0x57},  {18, 0x45},  {19, 0x52},  {20, 0x54},  {21, 0x5A},  {22, 0x55},  {23, 0x49},
    {24, 0x4F},  {25, 0x50},  {26, 0xBA},  {27, 0xBB},  {28, 0x0D},  {29, 0x11},  {30, 0x41},  {31, 0x53},
    {32, 0x44},  {33, 0x46},  {34, 0x47},  {35, 0x48},  {36, 0x4A},  {37, 0x4B},  {38, 0x4C},  {39, 0xC0},
    {40, 0xDE},  {41, 0xDC},  {42, 0x10},  {43, 0xBF},  {44, 0x59},  {45, 0x58},  {46, 0x43},  {47, 0x56},
    {48, 0x42},  {49, 0x4E},  {50, 0x4D},  {51, 0xBC},  {52, 0xBE},  {53, 0xBD},  {54, 0x10},  {55, 0x6A},
    {56, 0x12},  {57, 0x20},  {58, 0x00},  {59, 0x70},  {60, 0x71},  {61, 0x72},  {62, 0x73},  {63, 0x74},
    {64, 0x75},  {65, 0x76},  {66, 0x77},  {67, 0x78},  {68, 0x79},  {69, 0x90},  {70, 0x91},  {71, 0x67},
    {72, 0x68},  {73, 0x69},  {74, 0x6D},  {75, 0x64},  {76, 0x65},  {77, 0x66},  {78, 0x6B},  {79, 0x61},
    {80, 0x62},  {81, 0x63},  {82, 0x60},  {83, 0x6E},  {86, 0xE2},  {87, 0x7A},  {88, 0x7B},  {156, 0x0D},
    {157, 0x11}, {181, 0x6F}, {184, 0x12}, {199, 0x24}, {200, 0x26}, {201, 0x21}, {203, 0x25}, {205, 0x27},
    {207, 0x23}, {208, 0x28}, {209, 0x22}, {210, 0x2D}, {211, 0x2E}, {219, 0x5B}, {220, 0x5C}, {221, 0x5D},
};

// Saturates instead of wrapping: 40000 gives 32767 and -40000 gives -32768.
std::int16_t Clamp16(std::int64_t v) { return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767)); }

bool JoystickNumberValid(int n) { return n >= 0 && n < Win32Input::kJoystickSlots; }

}  // namespace

Win32Input* gInput = nullptr;

InputDevice* Input() { return gInput; }

// The key table starts in its fallback form until Open learns whether the keyboard device exists.
Win32Input::Win32Input() {
    mouseX = 100;
    mouseY = 100;
    pointerShown = 0;
    BuildKeyTable(0);
}

std::int32_t Win32Input::Open(hostcommon::WindowId w, void*, std::uint8_t useMouseDevice) {
    std::int32_t result = kOpened;
    // Without DirectInput the result reports it, but Open still sets up the plain fallback paths
    // and returns.
    hasDirectInput = win32host::DirectInputAvailable();
    if (!hasDirectInput) {
        WriteErrorLogLine("No DX_Input");
        result = kNoDirectInput;
    }
    window = w;
    int x = 0, y = 0;
    win32host::CursorPosition(x, y);
    mouseX = x;
    mouseY = y;

    if (!hasDirectInput) {
        // The plain joystick functions serve the first two joysticks.
        joystickCount = std::min(win32host::AttachedJoystickCount(), static_cast<int>(kJoystickSlots));
        for (int i = 0; i < joystickCount; ++i) {
            std::string instance, product;
            joystickNames[i][0] = 0;
            if (win32host::JoystickNames(i, instance, product))
                std::snprintf(joystickNames[i], kNameRoom, "%s", product.c_str());
        }
        BuildKeyTable(0);
        return result;
    }

    keyboardDevice = true;
    // With the keyboard device, keyState is indexed by scan code directly, so the table becomes
    // the identity.
    BuildKeyTable(1);

    pointerShown = 0;
    if (useMouseDevice) {
        mouseDevice = true;
        mouseLevel = kExclusive;
    } else {
        // A mouse device left from an earlier Open is set back to shared.
        if (mouseDevice) mouseLevel = kShared;
        // The pointer is placed at the stored position and shown, so fallback reads start from a
        // visible pointer.
        win32host::SetCursorPosition(mouseX, mouseY);
        win32host::ShowSystemPointer(true);
        pointerShown = 1;
    }

    joystickCount = 0;
    const int attached = win32host::AttachedJoystickCount();
    for (int i = 0; i < attached; ++i) {
        // Joysticks that fail to open are skipped without taking a slot, so slots stay packed from
        // 0.
        win32host::JoystickHandle device = win32host::OpenJoystick(i);
        if (!device) continue;
        if (joystickCount >= kJoystickSlots) {
            // The eleventh ends the enumeration.
            win32host::CloseJoystick(device);
            break;
        }
        std::string instance, product;
        win32host::JoystickNames(i, instance, product);
        joysticks[joystickCount] = device;
        std::snprintf(joystickNames[joystickCount], kNameRoom, "%s, %s", instance.c_str(), product.c_str());
        ++joystickCount;
    }
    return result;
}

Win32Input::~Win32Input() {
    if (mouseDevice) mouseLevel = kShared;
    // A hidden pointer was pinned, so it is put back at its tracked position before it is shown.
    if (!pointerShown) win32host::SetCursorPosition(mouseX, mouseY);
    win32host::ShowSystemPointer(true);
    pointerShown = 1;
    for (win32host::JoystickHandle& j : joysticks) {
        win32host::CloseJoystick(j);
        j = nullptr;
    }
    keyboardDevice = false;
    mouseDevice = false;
}

void Win32Input::PollButtons() {
    if (keyboardDevice) {
        // Key messages are not wanted while the keys are read from the device.
        hostcommon::Message m;
        // Removes up to kMessagesPerPoll key messages, then reads the whole device state into
        // keyState.
        for (int n = 0; n < kMessagesPerPoll && hostcommon::Messages().Peek(m, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE);
             ++n) {
        }
        win32host::ReadKeyboardDevice(keyState);
    } else {
        win32host::ReadVirtualKeyState(keyState);
    }
}

bool Win32Input::KeyDown(int scanCode) {
    // Only the low byte counts: 257 reads key 1, while 129 stays 129.
    const int code = scanCode & 0xFF;
    // The device sets bit 0x80 for a held key. Without the device, the scan code goes through
    // keyTable to a virtual key, and unmapped codes ask about 255.
    if (keyboardDevice) return (keyState[code] & 0x80) != 0;
    return win32host::AsyncKeyState(keyTable[code]) != 0;
}

void Win32Input::BuildKeyTable(std::uint8_t keyboardPresent) {
    if (keyboardPresent) {
        for (int i = 0; i < 256; ++i) keyTable[i] = static_cast<std::uint16_t>(i);
        return;
    }
    for (std::uint16_t& k : keyTable) k = 255;
    // Codes missing from kFixedTable stay 255. Codes listed twice, such as 28 and 156 for Return,
    // share one virtual key.
    for (const TableEntry& e : kFixedTable) keyTable[e.scanCode] = e.virtualKey;
}

int ScanCodeToChar(int scanCode) {
    switch (scanCode) {
        // The listed codes, among them both shifts (42, 54), yield no character. Both Return codes
        // give 10 and Backspace gives 8.
        case 54: case 29: case 42: case 69: case 56: case 58: case 221: return 0;
        case 28: case 156: return 10;
        case 14: return 8;
        default: break;
    }
    std::uint8_t state[256];
    win32host::ReadVirtualKeyState(state);
    const int vk = win32host::VirtualKeyOfScanCode(scanCode);
    const int c = vk ? win32host::CharacterOfKey(vk, state) & 0xFF : 0;
    // The layout's translation uses the current key state. Control characters other than 8 and 10
    // are dropped to 0.
    if (c < 32 && c != 8 && c != 10) return 0;
    return c;
}

char Win32Input::ReadKeyChar() {
    PollButtons();
    char c = 0;
    // The lowest held scan code that yields a character wins.
    for (int code = 0; code <= 254; ++code) {
        if (!KeyDown(code)) continue;
        const int k = ScanCodeToChar(code);
        if (k == 0) continue;
        c = static_cast<char>(k);
        break;
    }
    // Shift raises only a to z: with shift held, 'q' becomes 'Q'.
    if (c >= 'a' && c <= 'z' && (KeyDown(42) || KeyDown(54))) c = static_cast<char>(c - 32);
    // Repeats are suppressed: a held key reports once, and releasing all keys sets lastKeyChar to
    // 0, so the next press reports again.
    if (c == lastKeyChar) return 0;
    lastKeyChar = c;
    return c;
}

// Goes through ReadKeyChar, so it shares that repeat state: a key still held since the last read
// counts as not pressed.
bool Win32Input::AnyKeyPressed() { return ReadKeyChar() != 0; }

int Win32Input::ReadMouse(MouseState& out) {
    // After the first read of a frame, motion repeats lastMotion. Only the buttons are read fresh.
    if (!firstRead) {
        out.value[3] = lastMotion[0];
        out.value[4] = lastMotion[1];
        out.value[5] = lastMotion[2];
    }
    // The motion of the pointer since the last fresh read, from the system
    // pointer: where it is, or how far it left the pin.
    auto pointerMotion = [this](std::int16_t& dx, std::int16_t& dy) {
        int x = 0, y = 0;
        win32host::CursorPosition(x, y);
        if (pointerShown) {
            dx = Clamp16(static_cast<std::int64_t>(x) - mouseX);
            dy = Clamp16(static_cast<std::int64_t>(y) - mouseY);
            mouseX = x;
            mouseY = y;
        } else {
            // A hidden pointer is pinned: at (215, 190) it gives dx 15 and dy -10, and goes back
            // to (200, 200). mouseX and mouseY accumulate a virtual position.
            win32host::SetCursorPosition(kPinX, kPinY);
            dx = Clamp16(static_cast<std::int64_t>(x) - kPinX);
            dy = Clamp16(static_cast<std::int64_t>(y) - kPinY);
            mouseX += dx;
            mouseY += dy;
        }
    };
    if (!mouseDevice) {
        if (firstRead) {
            firstRead = 0;
            std::int16_t dx = 0, dy = 0;
            pointerMotion(dx, dy);
            lastMotion[0] = out.value[3] = dx;
            lastMotion[1] = out.value[4] = dy;
            // Without the mouse device, the wheel always reports 0.
            lastMotion[2] = out.value[5] = 0;
        }
        out.value[0] = win32host::AsyncKeyState(kVkLButton);
        out.value[1] = win32host::AsyncKeyState(kVkRButton);
        out.value[2] = win32host::AsyncKeyState(kVkMButton);
        return 1;
    }
    win32host::MouseDeviceState state;
    win32host::ReadMouseDevice(state);
    if (firstRead) {
        firstRead = 0;
        // Only the wheel's sign is kept: 120 gives 1 and -240 gives -1.
        const std::int16_t wheel = state.dz > 0 ? 1 : state.dz < 0 ? -1 : 0;
        std::int16_t dx = 0, dy = 0;
        if (pointerShown) {
            pointerMotion(dx, dy);
        } else {
            dx = Clamp16(state.dx);
            dy = Clamp16(state.dy);
            mouseX += dx;
            mouseY += dy;
        }
        lastMotion[0] = out.value[3] = dx;
        lastMotion[1] = out.value[4] = dy;
        lastMotion[2] = out.value[5] = wheel;
    }
    for (int b = 0; b < 3; ++b) out.value[b] = state.buttons[b] ? 1 : 0;
    return 1;
}

bool Win32Input::AnyMouseButton() {
    // Forces a fresh read, so this call also updates the motion that later reads this frame
    // report.
    firstRead = 1;
    MouseState m{};
    ReadMouse(m);
    return m.value[0] != 0 || m.value[1] != 0 || m.value[2] != 0;
}

int Win32Input::ReadJoystick(JoystickState& out, int n) {
    if (!JoystickNumberValid(n)) return 0;
    win32host::JoystickReading r;
    if (joysticks[n]) {
        // A failed device read reports a zeroed reading, not stale values.
        if (!win32host::ReadJoystick(joysticks[n], r)) r = win32host::JoystickReading{};
        out.x = r.axes[0];
        out.y = r.axes[1];
        out.z = r.axes[2];
        out.rx = r.axes[3];
        out.ry = r.axes[4];
        out.rz = r.axes[5];
        out.sliders[0] = out.sliders[1] = 0;
        out.hats[0] = r.pov;
        out.hats[1] = out.hats[2] = out.hats[3] = 0xFFFFFFFFu;
        std::memcpy(out.buttons, r.buttons, sizeof out.buttons);
        return 1;
    }
    // The plain functions serve only joysticks 0 and 1. A failed plain read zeroes the whole state
    // but still returns 1.
    if (n > 1) return 0;
    // The plain joystick functions: positions 0..65535 brought into the
    // device's range, eight buttons as their masked bits.
    if (!win32host::ReadJoystickAt(n, r)) {
        std::memset(&out, 0, sizeof out);
        return 1;
    }
    const auto plain = [](std::int32_t axis) { return static_cast<std::int32_t>(axis + 32768); };
    out.x = plain(r.axes[0]) - 32768;
    out.y = plain(r.axes[1]) - 32768;
    out.z = plain(r.axes[2]) - 32768;
    // Button b held gives bit 1 << b, so button 3 gives 8.
    for (int b = 0; b < 8; ++b) out.buttons[b] = r.buttons[b] ? static_cast<std::uint8_t>(1u << b) : 0;
    // The centred value 0xFFFFFFFF is reported as 0xFFFF.
    out.hats[0] = r.pov == 0xFFFFFFFFu ? 0xFFFFu : r.pov;
    return 1;
}

void Win32Input::PlayForceFeedback(int n, int iterations, float duration, float x, float y) {
    if (!JoystickNumberValid(n) || !joysticks[n]) return;
    if (!win32host::JoystickCanRumble(joysticks[n])) return;
    const float cx = std::isnan(x) ? 0.0f : std::clamp(x, -1.0f, 1.0f);
    const float cy = std::isnan(y) ? 0.0f : std::clamp(y, -1.0f, 1.0f);
    // Magnitude grows with the squared length: (1, 0) gives 5000, that is 0.5, and (1, 1) gives
    // 1.0. NaN axes count as 0.
    const int magnitude = static_cast<int>((cx * cx + cy * cy) * 10000.0f * 0.5f);
    // The duration counts in milliseconds; a constant force as long as asked
    // for, times the iterations, at most a minute.
    const double total = static_cast<double>(duration) * std::max(iterations, 1);
    // 250 ms with 3 iterations gives 750 ms. Iterations of 0 or less count as 1, and NaN gives 0.
    const std::uint32_t ms = conv::ToUInt(std::clamp(std::isnan(total) ? 0.0 : total, 0.0, 60000.0));
    win32host::RumbleJoystick(joysticks[n], static_cast<float>(magnitude) / 10000.0f, ms);
}

void Win32Input::GetJoystickName(char* out, int n) {
    // out must hold kJoystickNameRoom bytes. Any number without a joystick yields an empty string.
    if (n >= 0 && n < joystickCount && JoystickNumberValid(n))
        std::snprintf(out, kJoystickNameRoom, "%s", joystickNames[n]);
    else
        out[0] = 0;
}

int Win32Input::GetJoystickCount() { return joystickCount; }

void Win32Input::ShowPointer(bool show) {
    if (mouseDevice) mouseLevel = show ? kShared : kExclusive;
    if (show) {
        // After pinning, the pointer reappears at the tracked virtual position rather than at the
        // pin.
        if (!pointerShown) win32host::SetCursorPosition(mouseX, mouseY);
        win32host::ShowSystemPointer(true);
        pointerShown = 1;
    } else {
        win32host::ShowSystemPointer(false);
        pointerShown = 0;
    }
}

// These are the same scan codes the frame flip treats as exit keys.
bool Win32Input::ExitKeysHeld() { return KeyDown(1) || KeyDown(129); }

BasicNumber CmdKeyState(BasicNumber scanCode) {
    if (!gInput) return 0;
    gInput->PollButtons();
    // The number goes through int16 and is then masked to 0..255, so 257 reads key 1. The poll
    // makes the state current.
    const int code = static_cast<std::uint16_t>(conv::ToInt16(static_cast<double>(scanCode))) & 0xFF;
    return gInput->KeyDown(code) ? 1 : 0;
}
