// The pocket device's input, sound and screen-mode commands (see
// wince_input_commands.h and runtime/input_commands.h).
#include "platform/wince/wince_input_commands.h"

#include <algorithm>

#include "files/media_archive.h"
#include "gfx2d/opengl_revovavi.h"
#include "host/wince/wince_system.h"
#include "platform/platform_roles.h"
#include "platform/wince/hardware_keys.h"
#include "platform/wince/onscreen_keyboard.h"
#include "platform/wince/stylus.h"
#include "platform/wince/wince_display.h"
#include "platform/wince/wince_program.h"
#include "platform/wince/wince_window.h"
#include "runtime/engine_singletons.h"
#include "runtime/input_commands.h"
#include "runtime/numeric_convert.h"
#include "runtime/sound_commands.h"

Surface565 gKeyboardBackdrop;

namespace {

constexpr int kEnter = 28, kEscape = 1;
constexpr int kWaitPasses = 8;
constexpr int kJoystickButtons = 32;

BasicNumber Truth(bool b) { return b ? BasicNumber(1) : BasicNumber(0); }

int Key(int scanCode) { return IsKeyDown(gHardwareKeys, scanCode); }

void Pump() {
    if (gWinCeWindow) WimMSG(*gWinCeWindow);
}

bool AnyScanCodeDown() {
    for (int code = 0; code <= 254; ++code)
        if (Key(code)) return true;
    return false;
}

struct PointerReading {
    BasicNumber x = 0, y = 0, left = 0, right = 0;
    bool operator==(const PointerReading&) const = default;
};

PointerReading ReadPointer() {
    PointerReading p;
    CmdPointerState(p.x, p.y, p.left, p.right);
    return p;
}

// What WaitInputEvent saw last of the pointer.
PointerReading g_lastPointer;

}  // namespace

BasicNumber CmdKeyState(BasicNumber scanCode) { return Truth(Key(conv::ToInt(static_cast<double>(scanCode))) != 0); }

void CmdSetExitCombination(BasicNumber flag) {
    if (gWinCeWindow) gWinCeWindow->closeControl = flag != 0 ? 1 : 0;
}

void WaitInputEvent() {
    const wcehost::InputWait waiting;
    for (int pass = 0; pass < kWaitPasses; ++pass) {
        Pump();
        if (gWinCeWindow && gWinCeWindow->closeControl &&
            (Key(kEscape) || (!IsSmartphone() && StylusOnCloseControl())))
            __EndProgram();
        if (AnyScanCodeDown()) return;
        const PointerReading now = ReadPointer();
        if (!(now == g_lastPointer)) {
            g_lastPointer = now;
            return;
        }
        for (int joystick = static_cast<int>(CmdJoystickCount()) - 1; joystick >= 0; --joystick) {
            for (int button = 0; button < kJoystickButtons; ++button)
                if (CmdJoystickButton(static_cast<BasicNumber>(joystick), static_cast<BasicNumber>(button)) != 0)
                    return;
            const BasicNumber j = static_cast<BasicNumber>(joystick);
            if (CmdJoystickAxis0(j) != 0 || CmdJoystickAxis1(j) != 0 || CmdJoystickAxis2(j) != 0 ||
                CmdJoystickAxis3(j) != 0 || CmdJoystickAxis4(j) != 0)
                return;
        }
        wce::Sleep(5);
    }
}

void CmdWaitKey() {
    while (!AnyScanCodeDown()) WaitInputEvent();
}

void CmdPointerState(BasicNumber& x, BasicNumber& y, BasicNumber& left, BasicNumber& right) {
    Pump();
    UpdateStylus(gStylus, 0);
    x = static_cast<BasicNumber>(gStylus.screenX);
    y = static_cast<BasicNumber>(gStylus.screenY);
    left = static_cast<BasicNumber>(gStylus.leftButton);
    right = static_cast<BasicNumber>(gStylus.rightButton);
}

BasicNumber CmdPointerAxis(BasicNumber axis) {
    Pump();
    UpdateStylus(gStylus, 0);
    switch (conv::ToInt(static_cast<double>(axis))) {
        case 0: return static_cast<BasicNumber>(gStylus.movementX);
        case 1: return static_cast<BasicNumber>(gStylus.movementY);
        case 3: return static_cast<BasicNumber>(gStylus.leftButton);
        case 4: return static_cast<BasicNumber>(gStylus.rightButton);
        default: return 0;
    }
}

void CmdSetPointer(BasicNumber x, BasicNumber y) {
    SetStylusPosition(gStylus, conv::ToInt(static_cast<double>(x)), conv::ToInt(static_cast<double>(y)));
}

void CmdWaitPointerClick() {
    // Each pass pumps messages through the pointer reading and yields a moment,
    // so a waiting program leaves the processor to the rest of the device.
    const wcehost::InputWait waiting;
    BasicNumber x, y, left, right;
    do {
        CmdPointerState(x, y, left, right);
        if (left == 0 && right == 0 && !Key(kEnter)) break;
        wce::Sleep(5);
    } while (true);
    do {
        CmdPointerState(x, y, left, right);
        if (left != 0 || right != 0 || Key(kEnter)) break;
        wce::Sleep(5);
    } while (true);
}

void CmdWaitPointer() { CmdWaitPointerClick(); }

void ReadKeyJoystick(BasicNumber& x, BasicNumber& y, BasicNumber& button1, BasicNumber& button2) {
    x = static_cast<BasicNumber>(Key(205) - Key(203));
    y = static_cast<BasicNumber>(Key(208) - Key(200));
    button1 = static_cast<BasicNumber>(Key(199));
    button2 = static_cast<BasicNumber>(Key(207));
}

void CmdJoystickState(BasicNumber& x, BasicNumber& y, BasicNumber& button1, BasicNumber& button2) {
    ReadKeyJoystick(x, y, button1, button2);
}

BasicNumber CmdJoystickAxis0(BasicNumber) {
    BasicNumber x, y, b1, b2;
    ReadKeyJoystick(x, y, b1, b2);
    return x;
}

BasicNumber CmdJoystickAxis1(BasicNumber) {
    BasicNumber x, y, b1, b2;
    ReadKeyJoystick(x, y, b1, b2);
    return y;
}

BasicNumber CmdJoystickAxis2(BasicNumber) { return 0; }
BasicNumber CmdJoystickAxis3(BasicNumber joystick) { return CmdJoystickAxis0(joystick); }
BasicNumber CmdJoystickAxis4(BasicNumber joystick) { return CmdJoystickAxis1(joystick); }

// The axis commands every program has, in the order of the device's axes.
BasicNumber CmdJoystickX(BasicNumber joystick) { return CmdJoystickAxis0(joystick); }
BasicNumber CmdJoystickY(BasicNumber joystick) { return CmdJoystickAxis1(joystick); }
BasicNumber CmdJoystickZ(BasicNumber joystick) { return CmdJoystickAxis2(joystick); }
BasicNumber CmdJoystickRX(BasicNumber joystick) { return CmdJoystickAxis3(joystick); }
BasicNumber CmdJoystickRY(BasicNumber joystick) { return CmdJoystickAxis4(joystick); }
BasicNumber CmdJoystickRZ(BasicNumber) { return 0; }

BasicNumber CmdJoystickButton(BasicNumber, BasicNumber button) {
    static const int kButtonKeys[5] = {199, 207, 210, 211, 29};  // Home, End, Insert, Delete, Ctrl
    const int b = conv::ToInt(static_cast<double>(button));
    if (b < 0 || b > 4) return 0;
    return static_cast<BasicNumber>(Key(kButtonKeys[b]));
}

BasicNumber CmdJoystickCount() { return 1; }

BasicString CmdJoystickName(BasicNumber) { return BasicString("PDA"); }

void CmdVibrate(BasicNumber, BasicNumber durationMs, BasicNumber strength1, BasicNumber strength2) {
    if (!gWinCeWindow) return;
    const BasicNumber strength = strength1 > strength2 ? strength1 : strength2;
    StartVibration(*gWinCeWindow, conv::ToInt(static_cast<double>(durationMs)), conv::ToFloat(strength));
}

void CmdInputText(BasicString& text, BasicNumber, BasicNumber) {
    // The keyboard's backdrop is a picture of its own: the program's
    // background slots stay as they are.
    gKeyboardBackdrop.CaptureWholeScreen();
    gKeyboardBackdrop.CopyToScreen();
    const BasicString edited = OnScreenKeyboard(BasicString(text));
    text = edited;
    gKeyboardBackdrop.Release();
}

void CmdSetScreenMode(BasicNumber width, BasicNumber height, BasicNumber third) {
    if (!gGraphics) return;
    gGraphics->ChangeScreenMode(conv::ToInt(static_cast<double>(width)), conv::ToInt(static_cast<double>(height)), 0,
                                conv::ToInt(static_cast<double>(third)));
}

BasicString CmdEmptyText() { return BasicString(); }

// Sound: the slots hold WAVE files' samples, played on the mixer's eight
// effect channels (2..9).

namespace {

// The slot the number names, cut toward zero; -1 outside 0..255 (NaN too).
int SoundSlotIndex(BasicNumber slot) {
    const double value = static_cast<double>(slot);
    if (!(value > -1.0 && value < static_cast<double>(kWinCeSoundSlots))) return -1;
    return conv::ToInt(value);
}

}  // namespace

// The name is looked for in the data archive first; a failed load leaves the
// slot as it was and is not reported.
BasicNumber CmdLoadSound(BasicString fileName, BasicNumber slot, BasicNumber) {
    const int s = SoundSlotIndex(slot);
    if (s < 0) return 1;
    if (DataArchive) ResolveMediaFile(DataArchive, fileName, fileName);
    LoadWav(gSoundSlots[s], fileName.CStr());
    return 1;
}

// Pan and volume are not used: every effect plays at the slot's volume.  An
// empty slot, a slot outside the table, a closed mixer or eight busy
// channels answer kNoChannel.
BasicNumber CmdPlaySound(BasicNumber slot, BasicNumber, BasicNumber) {
    const int s = SoundSlotIndex(slot);
    if (s < 0) return kNoChannel;
    return static_cast<BasicNumber>(gSoundOutput.PlaySample(gSoundSlots[s]));
}

BasicNumber CmdIsSoundPlaying(BasicNumber channel) {
    return Truth(gSoundOutput.IsSamplePlaying(conv::ToUInt(static_cast<double>(channel))));
}

// Stops the eight effect channels (the music channels are not the program's
// to stop).
void CmdStopAllSounds() {
    for (std::uint32_t channel = WinCeMixer::kMusicChannels;
         channel < WinCeMixer::kMusicChannels + WinCeMixer::kEffectChannels; ++channel)
        gSoundOutput.StopSample(channel);
}
