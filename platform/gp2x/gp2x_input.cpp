// The handheld's buttons and touch screen.
//
// The button word is read once per poll; the joystick readers decode the word
// of the last poll, so the frame flip's one poll per frame is what the program
// sees.  The touch screen is read without blocking and at most every 32 ms;
// between reads the last result is given again.  Calibration arithmetic is done
// in 64 bits, so no calibration file can overflow it.
#include "platform/gp2x/gp2x_input.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "host/gp2x/gp2x_devices.h"
#include "host/gp2x/gp2x_machine.h"
#include "host/gp2x/input_script.h"
#include "runtime/engine_clock.h"
#include "runtime/engine_log.h"
#include "runtime/input_commands.h"
#include "runtime/numeric_convert.h"

namespace {

constexpr int kTouchIntervalMs = 32;
constexpr int kMaxSamplesAveraged = 5;
constexpr int kMaxExtraSampleReads = 8;
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;

inline int Bit(std::uint32_t word, int bit) { return static_cast<int>((word >> bit) & 1u); }

// Button i of the joystick record is the bit kButtonBits[i] of the word.
constexpr int kButtonBits[11] = {12, 13, 14, 15, 18, 8, 9, 17, 16, 10, 11};

std::int32_t ParseCalibrationValue(const char* piece) {
    long long v = std::strtoll(piece, nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

Gp2xInput::Gp2xInput() = default;

void Gp2xInput::Open(int, void*, int) {
    joystickCount = 1;
    // On this machine a window's keyboard and mouse stand for the buttons and
    // the touch screen.
    gp2xhost::ConnectWindowInput();
    gpioDescriptor = gp2xhost::OpenDevice("/dev/GPIO", O_RDWR | O_NONBLOCK);
    touchDescriptor = gp2xhost::OpenDevice("/dev/touchscreen/wm97xx", O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (gpioDescriptor < 0) LogLine("GPIO device not present");
    if (touchDescriptor < 0) {
        LogLine("wm97xx device not present\n");
    } else {
        int file = gp2xhost::OpenDevice("/etc/pointercal", O_RDONLY);
        if (file >= 0) {
            char text[200] = {};
            long n = gp2xhost::ReadDevice(file, text, 199);
            text[n > 0 ? n : 0] = 0;
            char* save = nullptr;
            char* piece = strtok_r(text, " \t\r\n", &save);
            for (int i = 0; i < 7 && piece; ++i, piece = strtok_r(nullptr, " \t\r\n", &save))
                calibration[i] = ParseCalibrationValue(piece);
            gp2xhost::CloseDevice(file);
        }
    }
    buttonWord = 0;
}

void Gp2xInput::Close() {
    pointerShown = 1;
    if (gpioDescriptor >= 0) gp2xhost::CloseDevice(gpioDescriptor);
    if (touchDescriptor >= 0) gp2xhost::CloseDevice(touchDescriptor);
    gpioDescriptor = -1;
    touchDescriptor = -1;
}

void Gp2xInput::PollButtons() {
    buttonWord = 0;
    // A missing device was reported when it was opened; every poll reads it as
    // nothing pressed without saying so again.
    if (gpioDescriptor < 0) return;
    unsigned char bytes[4];
    long n = gp2xhost::ReadDevice(gpioDescriptor, bytes, sizeof bytes);
    if (n < 4) {
        LogLine("GPIO READ ERROR");
        return;
    }
    std::memcpy(&buttonWord, bytes, sizeof buttonWord);
}

namespace {
// The record of the last word decoded: the game asks for the joystick once for
// each of the 256 keys it reads a frame, almost always with the same word.
struct DecodedWord {
    bool valid = false;
    std::uint32_t word = 0;
    JoystickState state;
};
DecodedWord g_decoded;
}  // namespace

int Gp2xInput::ReadJoystick(JoystickState& out, int) {
    const std::uint32_t w = buttonWord;
    if (g_decoded.valid && g_decoded.word == w) {
        out = g_decoded.state;
        return 1;
    }
    std::memset(&out, 0, sizeof out);
    int x = (Bit(w, 5) | Bit(w, 6) | Bit(w, 7)) - (Bit(w, 1) | Bit(w, 2) | Bit(w, 3));
    int y = (Bit(w, 3) | Bit(w, 4) | Bit(w, 5)) - (Bit(w, 0) | Bit(w, 1) | Bit(w, 7));
    if (x != 0 && y != 0) {
        // A straight direction settles a reading mixed with a diagonal.
        bool vertical = Bit(w, 0) | Bit(w, 4);
        bool horizontal = Bit(w, 2) | Bit(w, 6);
        if (vertical && !horizontal) x = 0;
        if (horizontal && !vertical) y = 0;
    }
    out.x = x;
    out.y = y;
    out.rx = Bit(w, 11) - Bit(w, 10);
    out.rz = Bit(w, 17) - Bit(w, 16);
    for (int i = 0; i < 11; ++i) out.buttons[i] = static_cast<std::uint8_t>(Bit(w, kButtonBits[i]));
    for (std::uint32_t& hat : out.hats) hat = 0xFFFFFFFFu;  // centred
    g_decoded.state = out;
    g_decoded.word = w;
    g_decoded.valid = true;
    return 1;
}

int ButtonStateForScanCode(int scanCode, const JoystickState& s) {
    switch (static_cast<unsigned>(scanCode) & 0xFFu) {
        case 1: return s.buttons[7] && s.buttons[8] ? 1 : 0;
        case 15: return s.buttons[6] ? 1 : 0;
        case 17:
        case 58: return s.buttons[3] ? 1 : 0;
        case 28: return s.buttons[5] ? 1 : 0;
        case 29:
        case 31: return s.buttons[2] ? 1 : 0;
        case 30:
        case 44: return s.buttons[0] ? 1 : 0;
        case 32:
        case 45: return s.buttons[1] ? 1 : 0;
        case 42: return s.buttons[9] ? 1 : 0;
        case 54: return s.buttons[10] ? 1 : 0;
        case 57: return s.buttons[4] ? 1 : 0;
        case 200: return s.y < 0 ? 1 : 0;
        case 201: return s.buttons[8] ? 1 : 0;
        case 203: return s.x < 0 ? 1 : 0;
        case 205: return s.x > 0 ? 1 : 0;
        case 208: return s.y > 0 ? 1 : 0;
        case 209: return s.buttons[7] ? 1 : 0;
        default: return 0;
    }
}

char ScanCodeToChar(int scanCode) {
    int c;
    switch (scanCode) {
        case 14: c = 8; break;
        case 28:
        case 156: c = 10; break;
        case 29:
        case 42:
        case 54:
        case 56:
        case 58:
        case 69:
        case 221: c = 0; break;
        default: c = scanCode; break;
    }
    if (c < 32 && c != 8 && c != 10) c = 0;
    return static_cast<char>(c);
}

char Gp2xInput::ReadKeyChar() {
    PollButtons();
    char c = 0;
    JoystickState state;
    for (int code = 0; code <= 254; ++code) {
        ReadJoystick(state, 0);
        if (ButtonStateForScanCode(code, state) != 1) continue;
        char k = ScanCodeToChar(code);
        if (k == 0) continue;
        c = k;
        if (c >= 'a' && c <= 'z' && (state.buttons[9] || state.buttons[10])) c = static_cast<char>(c - 'a' + 'A');
        break;
    }
    if (c == lastKeyChar) return 0;
    lastKeyChar = c;
    return c;
}

bool Gp2xInput::AnyKeyPressed() { return ReadKeyChar() != 0; }

bool Gp2xInput::ReadTouchSample(std::int64_t& x, std::int64_t& y, bool& pen) {
    unsigned char record[16];
    long n = gp2xhost::ReadDevice(touchDescriptor, record, sizeof record);
    // A short sample would leave its fields unread: count it as none.
    if (n < static_cast<long>(sizeof record)) return false;
    auto u16 = [&](int at) { return static_cast<std::int64_t>(record[at] | (record[at + 1] << 8)); };
    pen = u16(0) != 0;
    // Calibration values 1, 3 and 6 are not used by the driver's formula.
    x = (static_cast<std::int64_t>(calibration[0]) * u16(2) + calibration[2]) >> 16;
    y = (static_cast<std::int64_t>(calibration[4]) * u16(4) + calibration[5]) >> 16;
    return true;
}

int Gp2xInput::ReadMouse(MouseState& out) {
    out = lastMouse;
    std::uint32_t now = ClockTickCount();
    if (now < nextTouchReadMs) return 1;
    nextTouchReadMs = now + kTouchIntervalMs;
    out.value[0] = out.value[1] = out.value[2] = out.value[5] = 0;
    if (touchDescriptor < 0) {
        out = MouseState{};
        return 0;
    }
    std::int64_t cx = 0, cy = 0;
    bool pen = false;
    if (!ReadTouchSample(cx, cy, pen)) return 0;
    if (!pen) {
        lastMouse = out;
        return 1;
    }
    std::int64_t sumX = cx, sumY = cy;
    int n = 1;
    for (int requested = 0; n <= kMaxSamplesAveraged && requested < kMaxExtraSampleReads; ++requested) {
        if (!ReadTouchSample(cx, cy, pen) || !pen) continue;
        sumX += cx;
        sumY += cy;
        ++n;
    }
    std::int64_t ax = (sumX * 65536 / n) >> 16;
    std::int64_t ay = (sumY * 65536 / n) >> 16;
    if (ax >= 0 && ax < kScreenWidth && ay >= 0 && ay < kScreenHeight) {
        out.value[0] = 1;
        out.value[3] = static_cast<std::int16_t>(ax - lastX);
        out.value[4] = static_cast<std::int16_t>(ay - lastY);
        mouseX = static_cast<std::int32_t>(ax);
        mouseY = static_cast<std::int32_t>(ay);
        lastX = static_cast<std::int16_t>(ax);
        lastY = static_cast<std::int16_t>(ay);
        lastSixth = out.value[5];
    }
    lastMouse = out;
    return 1;
}

bool Gp2xInput::AnyMouseButton() {
    MouseState m;
    ReadMouse(m);
    return m.value[0] != 0 || m.value[1] != 0 || m.value[2] != 0;
}

void Gp2xInput::GetJoystickName(char* out, int joystick) {
    std::strcpy(out, joystick >= 0 && joystick < joystickCount ? "GP2X" : "");
}

int Gp2xInput::GetJoystickCount() { return joystickCount; }

void Gp2xInput::PlayForceFeedback(int, int, float, float, float) {}

bool Gp2xInput::KeyDown(int scanCode) {
    JoystickState s;
    ReadJoystick(s, 0);
    return ButtonStateForScanCode(scanCode, s) != 0;
}

void Gp2xInput::ShowPointer(bool show) { pointerShown = show ? 1 : 0; }

bool Gp2xInput::ExitKeysHeld() {
    JoystickState s;
    ReadJoystick(s, 0);
    ReadJoystick(s, 0);
    return s.buttons[7] && s.buttons[8];
}

InputDevice* Input() { return gInput; }

// The handheld's body of the key-state command.
BasicNumber CmdKeyState(BasicNumber scanCode) {
    if (!gInput) return 0;
    gInput->PollButtons();
    return gInput->KeyDown(static_cast<int>(conv::ToUInt(scanCode) & 0xFFu)) ? 1 : 0;
}

// The handheld has no file dialog: the requester asks for the name on the
// screen with the line editor.
BasicString CmdRequestFile() {
    BasicString text("File:");
    CmdInputText(text, 0, 100);
    return text;
}
