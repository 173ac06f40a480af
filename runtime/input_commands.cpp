// The input commands over the program's input object (platform/input_device.h):
// each converts its BASIC arguments, asks the device and converts the answer.
// The key-state command itself is each program's own (it converts the scan code
// the platform's way).
#include "runtime/input_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/graphics_context.h"
#include "platform/input_device.h"
#include "platform/platform_roles.h"
#include "runtime/engine_singletons.h"
#include "runtime/error_state.h"
#include "runtime/numeric_convert.h"
#include "runtime/program_end.h"

namespace {

constexpr int kJoystickButtons = 32;
// Only these four exact readings count as a direction; any other value, one between two directions
// included, gives 0 from both hat commands and is no event in WaitInputEvent.
constexpr std::uint32_t kHatUp = 0, kHatRight = 9000, kHatDown = 18000, kHatLeft = 27000;

BasicNumber Truth(bool b) { return b ? BasicNumber(1) : BasicNumber(0); }

// Keeps the low eight bits of the whole number, so joystick 257 reads joystick 1 and -1 reads
// joystick 255.
int ByteOf(BasicNumber v) { return static_cast<int>(static_cast<std::uint32_t>(conv::ToInt(v)) & 0xFFu); }

// Without an input object the state stays zeroed: no buttons, axes at 0, and a hat reading of 0,
// which the hat commands take as up.
JoystickState Joystick(BasicNumber joystick) {
    JoystickState s{};
    if (InputDevice* input = Input()) input->ReadJoystick(s, ByteOf(joystick));
    return s;
}

// Scales the raw reading by 32767: 16384 gives about 0.5, 32767 gives 1, and -32768 would give
// slightly less than -1, so the clamp holds it at -1.
BasicNumber Axis(std::int32_t value) {
    double v = static_cast<double>(value) / 32767.0;
    return static_cast<BasicNumber>(std::clamp(v, -1.0, 1.0));
}

// The pointer position stays on the screen.
void ClampPointer(InputDevice& input) {
    // With no graphics context the size is 0 by 0; min then gives -1 and max lifts it to 0, so the
    // pointer sits at (0, 0).
    int w = gGraphics ? gGraphics->screenWidth : 0;
    int h = gGraphics ? gGraphics->screenHeight : 0;
    input.mouseX = std::max(std::min(input.mouseX, w - 1), 0);
    input.mouseY = std::max(std::min(input.mouseY, h - 1), 0);
}

struct PointerSnapshot {
    int x, y;
    bool first, second;
    bool operator==(const PointerSnapshot&) const = default;
};

// Clamping writes back into the device's mouseX and mouseY, so a position set out of range by
// CmdSetPointer is corrected on the next read.
PointerSnapshot ReadPointer(InputDevice& input) {
    MouseState m{};
    input.ReadMouse(m);
    ClampPointer(input);
    return {input.mouseX, input.mouseY, m.value[0] != 0, m.value[1] != 0};
}

// One turn of the waiting loops: window messages (a closed window ends the
// program there) and the music kept looping.
void PumpOrEnd() {
    if (gGraphics && gGraphics->PumpMessages() == 0) __EndProgram();
    RunMusicCheck();
}

}  // namespace

BasicString CmdInkey() {
    BasicString text;
    // One character per call; a reading of 0, or no input object, leaves the string empty.
    char c = Input() ? Input()->ReadKeyChar() : 0;
    if (c != 0) {
        const char one[2] = {c, 0};
        text.AssignText(one);
    }
    return text;
}

BasicNumber CmdJoystickButton(BasicNumber joystick, BasicNumber button) {
    int b = conv::ToInt(button);
    // Buttons outside 0 to 31 give 0 instead of indexing the state.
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
    // Truncation toward zero gives three states: only raw values beyond ±30000 give ±1, so 29999
    // gives 0 and 32767 gives 1. It always reads joystick 0.
    x = std::trunc(static_cast<double>(s.x) / 30000.0);
    y = std::trunc(static_cast<double>(s.y) / 30000.0);
    button1 = s.buttons[0];
    button2 = s.buttons[1];
}

BasicString CmdJoystickName(BasicNumber joystick) {
    char name[InputDevice::kJoystickNameRoom] = {};
    if (InputDevice* input = Input()) input->GetJoystickName(name, ByteOf(joystick));
    return BasicString(name);
}

BasicNumber CmdJoystickCount() { return Input() ? Input()->GetJoystickCount() : 0; }

void CmdForceFeedback(BasicNumber joystick, BasicNumber duration, BasicNumber x, BasicNumber y) {
    // Unlike the other joystick commands, the number is passed whole, not cut to its low byte.
    if (InputDevice* input = Input())
        input->PlayForceFeedback(conv::ToInt(joystick), 1, conv::ToFloat(duration), conv::ToFloat(x),
                                 conv::ToFloat(y));
}

void CmdPointerState(BasicNumber& x, BasicNumber& y, BasicNumber& button1, BasicNumber& button2) {
    InputDevice* input = Input();
    if (!input) return;
    PointerSnapshot p = ReadPointer(*input);
    x = p.x;
    y = p.y;
    button1 = Truth(p.first);
    button2 = Truth(p.second);
}

BasicNumber CmdPointerAxis(BasicNumber n) {
    InputDevice* input = Input();
    if (!input) return 0;
    MouseState m{};
    // A failed read gives 0 for every n; n 0 to 2 return raw values 3 to 5, n 3 to 5 the truth of
    // values 0 to 2, and any other n gives 0.
    if (input->ReadMouse(m) == 0) return 0;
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
    if (InputDevice* input = Input()) input->ShowPointer(flag != 0);
}

void CmdSetPointer(BasicNumber x, BasicNumber y) {
    InputDevice* input = Input();
    if (!input) return;
    input->mouseX = conv::ToInt(x);
    input->mouseY = conv::ToInt(y);
}

void WaitInputEvent() {
    InputDevice* input = Input();
    if (!input) return;
    const PointerSnapshot before = ReadPointer(*input);
    // At most 15 rounds with a 5 ms sleep each, about 75 ms, before returning with nothing
    // changed.
    for (int round = 0; round < 15; ++round) {
        PumpOrEnd();
        input->PollButtons();
        JoystickState s;
        if (gExitCombination && input->ExitKeysHeld()) RaiseErrorAndEnd();
        // Polls before each code and returns at the first of the 255 codes found down.
        for (int code = 0; code <= 254; ++code) {
            input->PollButtons();
            if (input->KeyDown(code)) return;
        }
        if (!(ReadPointer(*input) == before)) return;
        for (int j = input->GetJoystickCount() - 1; j >= 0; --j) {
            input->ReadJoystick(s, j);
            for (std::uint8_t b : s.buttons)
                if (b) return;
            // 0.1 after scaling is about 3277 raw units; a smaller deflection on x, y and z counts
            // as resting.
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
    InputDevice* input = Input();
    if (!input) return;
    // Waits for a press, then spins until every key is up, so the same press cannot end the next
    // wait; the hint at now lets a pinned clock move.
    while (!input->AnyKeyPressed()) {
        PumpOrEnd();
        WaitInputEvent();
    }
    while (input->AnyKeyPressed()) ClockSpinHint(ClockMs());
}

void CmdWaitPointer() {
    InputDevice* input = Input();
    // The order is reversed here: held buttons are let go first, and the command returns while the
    // new press is still held.
    if (!input) return;
    while (input->AnyMouseButton()) ClockSpinHint(ClockMs());
    while (!input->AnyMouseButton()) WaitInputEvent();
}
