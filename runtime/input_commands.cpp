// The input commands over the handheld's input device.  The handheld has no
// keyboard: the key state table of the device answers PC scan codes from its
// buttons, and its stick reads -1, 0 or 1 on each axis.
#include "runtime/input_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gfx2d/opengl_revovavi.h"
#include "platform/gp2x/gp2x_input.h"
#include "runtime/engine_singletons.h"
#include "runtime/error_state.h"
#include "runtime/numeric_convert.h"
#include "runtime/program_end.h"

namespace {

constexpr int kJoystickButtons = 32;
constexpr std::uint32_t kHatUp = 0, kHatRight = 9000, kHatDown = 18000, kHatLeft = 27000;

BasicNumber Truth(bool b) { return b ? BasicNumber(1) : BasicNumber(0); }

int ByteOf(BasicNumber v) { return static_cast<int>(static_cast<std::uint32_t>(conv::ToInt(v)) & 0xFFu); }

JoystickState Joystick(BasicNumber joystick) {
    JoystickState s{};
    if (gInput) gInput->ReadJoystick(s, ByteOf(joystick));
    return s;
}

BasicNumber Axis(std::int32_t value) {
    double v = static_cast<double>(value) / 32767.0;
    return static_cast<BasicNumber>(std::clamp(v, -1.0, 1.0));
}

// The pointer position stays on the screen.
void ClampPointer() {
    if (!gInput) return;
    int w = gGraphics ? gGraphics->screenWidth : 0;
    int h = gGraphics ? gGraphics->screenHeight : 0;
    gInput->mouseX = std::max(std::min(gInput->mouseX, w - 1), 0);
    gInput->mouseY = std::max(std::min(gInput->mouseY, h - 1), 0);
}

struct PointerSnapshot {
    int x, y;
    bool first, second;
    bool operator==(const PointerSnapshot&) const = default;
};

PointerSnapshot ReadPointer() {
    MouseState m{};
    gInput->ReadMouse(m);
    ClampPointer();
    return {gInput->mouseX, gInput->mouseY, m.value[0] != 0, m.value[1] != 0};
}

bool PumpOrEnd() {
    if (gGraphics && gGraphics->PumpMessages() == 0) __EndProgram();
    return true;
}

}  // namespace

BasicNumber CmdKeyState(BasicNumber scanCode) {
    if (!gInput) return 0;
    gInput->PollButtons();
    JoystickState s;
    gInput->ReadJoystick(s, 0);
    return Truth(ButtonStateForScanCode(static_cast<int>(conv::ToUInt(scanCode) & 0xFFu), s) != 0);
}

BasicString CmdInkey() {
    BasicString text;
    char c = gInput ? gInput->ReadKeyChar() : 0;
    if (c != 0) {
        const char one[2] = {c, 0};
        text.AssignText(one);
    }
    return text;
}

BasicNumber CmdJoystickButton(BasicNumber joystick, BasicNumber button) {
    int b = conv::ToInt(button);
    if (b < 0 || b >= kJoystickButtons) return 0;
    return Joystick(joystick).buttons[b];
}

BasicNumber CmdJoystickHatX(BasicNumber joystick) {
    std::uint32_t hat = Joystick(joystick).hats[0];
    return hat == kHatRight ? 1 : hat == kHatLeft ? -1 : 0;
}

BasicNumber CmdJoystickHatY(BasicNumber joystick) {
    std::uint32_t hat = Joystick(joystick).hats[0];
    return hat == kHatUp ? -1 : hat == kHatDown ? 1 : 0;
}

BasicNumber CmdJoystickX(BasicNumber joystick) { return Axis(Joystick(joystick).x); }
BasicNumber CmdJoystickY(BasicNumber joystick) { return Axis(Joystick(joystick).y); }
BasicNumber CmdJoystickZ(BasicNumber joystick) { return Axis(Joystick(joystick).z); }
BasicNumber CmdJoystickRX(BasicNumber joystick) { return Axis(Joystick(joystick).rx); }
BasicNumber CmdJoystickRY(BasicNumber joystick) { return Axis(Joystick(joystick).ry); }
BasicNumber CmdJoystickRZ(BasicNumber joystick) { return Axis(Joystick(joystick).rz); }

void CmdJoystickState(BasicNumber& x, BasicNumber& y, BasicNumber& button1, BasicNumber& button2) {
    JoystickState s = Joystick(0);
    x = std::trunc(static_cast<double>(s.x) / 30000.0);
    y = std::trunc(static_cast<double>(s.y) / 30000.0);
    button1 = s.buttons[0];
    button2 = s.buttons[1];
}

BasicString CmdJoystickName(BasicNumber joystick) {
    char name[256] = {};
    if (gInput) gInput->GetJoystickName(name, ByteOf(joystick));
    return BasicString(name);
}

BasicNumber CmdJoystickCount() { return gInput ? gInput->GetJoystickCount() : 0; }

void CmdForceFeedback(BasicNumber joystick, BasicNumber strength, BasicNumber, BasicNumber) {
    if (gInput) gInput->PlayForceFeedback(conv::ToInt(joystick), 1, conv::ToFloat(strength));
}

void CmdPointerState(BasicNumber& x, BasicNumber& y, BasicNumber& button1, BasicNumber& button2) {
    if (!gInput) return;
    PointerSnapshot p = ReadPointer();
    x = p.x;
    y = p.y;
    button1 = Truth(p.first);
    button2 = Truth(p.second);
}

BasicNumber CmdPointerAxis(BasicNumber n) {
    if (!gInput) return 0;
    MouseState m{};
    if (gInput->ReadMouse(m) == 0) return 0;
    switch (conv::ToInt(n)) {
        case 0: return m.value[3];
        case 1: return m.value[4];
        case 2: return m.value[5];
        case 3: return Truth(m.value[0] != 0);
        case 4: return Truth(m.value[1] != 0);
        case 5: return Truth(m.value[2] != 0);
        default: return 0;
    }
}

void CmdShowPointer(BasicNumber flag) {
    if (gInput) gInput->pointerShown = flag != 0 ? 1 : 0;
}

void CmdSetPointer(BasicNumber x, BasicNumber y) {
    if (!gInput) return;
    gInput->mouseX = conv::ToInt(x);
    gInput->mouseY = conv::ToInt(y);
}

void WaitInputEvent() {
    if (!gInput) return;
    const PointerSnapshot before = ReadPointer();
    for (int round = 0; round < 15; ++round) {
        PumpOrEnd();
        gInput->PollButtons();
        JoystickState s;
        if (gExitCombination) {
            gInput->ReadJoystick(s, 0);
            gInput->ReadJoystick(s, 0);
            if (s.buttons[7] && s.buttons[8]) RaiseErrorAndEnd();
        }
        for (int code = 0; code <= 254; ++code) {
            gInput->PollButtons();
            gInput->ReadJoystick(s, 0);
            if (ButtonStateForScanCode(code, s)) return;
        }
        if (!(ReadPointer() == before)) return;
        for (int j = gInput->GetJoystickCount() - 1; j >= 0; --j) {
            gInput->ReadJoystick(s, j);
            for (std::uint8_t b : s.buttons)
                if (b) return;
            if (std::abs(Axis(s.x)) > 0.1 || std::abs(Axis(s.y)) > 0.1 || std::abs(Axis(s.z)) > 0.1) return;
            std::uint32_t hat = s.hats[0];
            if (hat == kHatRight || hat == kHatLeft || hat == kHatUp || hat == kHatDown) return;
        }
        SleepMs(5);
        // A pinned clock moves on by the time slept, so the touch screen is read
        // again; the system clock has moved by itself and is not polled.
        ClockSpinHint(ClockMs() + 5);
    }
}

void CmdWaitKey() {
    if (!gInput) return;
    while (!gInput->AnyKeyPressed()) {
        PumpOrEnd();
        WaitInputEvent();
    }
    while (gInput->AnyKeyPressed()) ClockSpinHint(ClockMs());
}

void CmdWaitPointer() {
    if (!gInput) return;
    while (gInput->AnyMouseButton()) ClockSpinHint(ClockMs());
    while (!gInput->AnyMouseButton()) WaitInputEvent();
}
