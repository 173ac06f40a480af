// The desktop host's input devices (see input_devices.h): one state for the
// keys, one for the pointer, SDL2's joysticks, and the pump that feeds them
// from the window's events.
#include "host/win32/input_devices.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/common/window_messages.h"

namespace win32host {

namespace {

// Virtual keys that the layout and the key states use.
enum : int {
    // Numbering of the virtual keys as LayoutVirtualKey returns them and as the 256-entry key
    // state arrays index them.
    kVkLButton = 0x01, kVkRButton = 0x02, kVkMButton = 0x04,
    kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12,
    kVkPause = 0x13, kVkCapital = 0x14, kVkEscape = 0x1B, kVkSpace = 0x20, kVkPrior = 0x21, kVkNext = 0x22,
    kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28,
    kVkInsert = 0x2D, kVkDelete = 0x2E, kVkLWin = 0x5B, kVkRWin = 0x5C, kVkApps = 0x5D, kVkNumpad0 = 0x60,
    kVkMultiply = 0x6A, kVkAdd = 0x6B, kVkSubtract = 0x6D, kVkDecimal = 0x6E, kVkDivide = 0x6F, kVkF1 = 0x70,
    kVkNumLock = 0x90, kVkScroll = 0x91, kVkLShift = 0xA0, kVkRShift = 0xA1, kVkLControl = 0xA2,
    kVkRControl = 0xA3, kVkLMenu = 0xA4, kVkRMenu = 0xA5, kVkOem1 = 0xBA, kVkOemPlus = 0xBB,
    kVkOemComma = 0xBC, kVkOemMinus = 0xBD, kVkOemPeriod = 0xBE, kVkOem2 = 0xBF, kVkOem3 = 0xC0,
    kVkOem4 = 0xDB, kVkOem5 = 0xDC, kVkOem6 = 0xDD, kVkOem7 = 0xDE, kVkOem102 = 0xE2,
};

// One entry of the name table that ScanCodeOfName searches; several names may give the same scan
// code.
struct KeyName {
    const char* name;
    int scanCode;
};

// DirectInput's key names without their prefix, and a few common aliases.
constexpr KeyName kKeyNames[] = {
    {"ESCAPE", 1}, {"ESC", 1}, {"1", 2}, {"2", 3}, {"3", 4}, {"4", 5}, {"5", 6}, {"6", 7}, {"7", 8}, {"8", 9},
    {"9", 10}, {"0", 11}, {"MINUS", 12}, {"EQUALS", 13}, {"BACK", 14}, {"BACKSPACE", 14}, {"TAB", 15},
    {"Q", 16}, {"W", 17}, {"E", 18}, {"R", 19}, {"T", 20}, {"Y", 21}, {"U", 22}, {"I", 23}, {"O", 24},
    {"P", 25}, {"LBRACKET", 26}, {"RBRACKET", 27}, {"RETURN", 28}, {"ENTER", 28}, {"LCONTROL", 29},
    {"LCTRL", 29}, {"A", 30}, {"S", 31}, {"D", 32}, {"F", 33}, {"G", 34}, {"H", 35}, {"J", 36}, {"K", 37},
    {"L", 38}, {"SEMICOLON", 39}, {"APOSTROPHE", 40}, {"GRAVE", 41}, {"LSHIFT", 42}, {"BACKSLASH", 43},
    {"Z", 44}, {"X", 45}, {"C", 46}, {"V", 47}, {"B", 48}, {"N", 49}, {"M", 50}, {"COMMA", 51},
    {"PERIOD", 52}, {"SLASH", 53}, {"RSHIFT", 54}, {"MULTIPLY", 55}, {"LMENU", 56}, {"LALT", 56},
    {"SPACE", 57}, {"CAPITAL", 58}, {"CAPSLOCK", 58}, {"F1", 59}, {"F2", 60}, {"F3", 61}, {"F4", 62},
    {"F5", 63}, {"F6", 64}, {"F7", 65}, {"F8", 66}, {"F9", 67}, {"F10", 68}, {"NUMLOCK", 69}, {"SCROLL", 70},
    {"NUMPAD7", 71}, {"NUMPAD8", 72}, {"NUMPAD9", 73}, {"SUBTRACT", 74}, {"NUMPAD4", 75}, {"NUMPAD5", 76},
    {"NUMPAD6", 77}, {"ADD", 78}, {"NUMPAD1", 79}, {"NUMPAD2", 80}, {"NUMPAD3", 81}, {"NUMPAD0", 82},
    {"DECIMAL", 83}, {"OEM_102", 86}, {"F11", 87}, {"F12", 88}, {"NUMPADENTER", 156}, {"RCONTROL", 157},
    {"RCTRL", 157}, {"DIVIDE", 181}, {"SYSRQ", 183}, {"RMENU", 184}, {"RALT", 184}, {"PAUSE", 197},
    {"HOME", 199}, {"UP", 200}, {"PRIOR", 201}, {"PGUP", 201}, {"LEFT", 203}, {"RIGHT", 205}, {"END", 207},
    {"DOWN", 208}, {"NEXT", 209}, {"PGDN", 209}, {"INSERT", 210}, {"DELETE", 211}, {"LWIN", 219},
    {"RWIN", 220}, {"APPS", 221},
};

// SDL's key positions and the scan codes they are.
struct SdlKey {
    // Scan codes here use the same numbering as kKeyNames, so a key from SDL and a scripted key by
    // name land on the same entry.
    SDL_Scancode sdl;
    int scanCode;
};
// Keys SDL reports that are not listed here come out of ScanCodeOfSdl as 0.
constexpr SdlKey kSdlKeys[] = {
    {SDL_SCANCODE_ESCAPE, 1}, {SDL_SCANCODE_1, 2}, {SDL_SCANCODE_2, 3}, {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5}, {SDL_SCANCODE_5, 6}, {SDL_SCANCODE_6, 7}, {SDL_SCANCODE_7, 8}, {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10}, {SDL_SCANCODE_0, 11}, {SDL_SCANCODE_MINUS, 12}, {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_TAB, 15}, {SDL_SCANCODE_Q, 16}, {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_E, 18}, {SDL_SCANCODE_R, 19}, {SDL_SCANCODE_T, 20}, {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22}, {SDL_SCANCODE_I, 23}, {SDL_SCANCODE_O, 24}, {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27}, {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29}, {SDL_SCANCODE_A, 30}, {SDL_SCANCODE_S, 31}, {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33}, {SDL_SCANCODE_G, 34}, {SDL_SCANCODE_H, 35}, {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37}, {SDL_SCANCODE_L, 38}, {SDL_SCANCODE_SEMICOLON, 39}, {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41}, {SDL_SCANCODE_LSHIFT, 42}, {SDL_SCANCODE_BACKSLASH, 43}, {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45}, {SDL_SCANCODE_C, 46}, {SDL_SCANCODE_V, 47}, {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49}, {SDL_SCANCODE_M, 50}, {SDL_SCANCODE_COMMA, 51}, {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53}, {SDL_SCANCODE_RSHIFT, 54}, {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56}, {SDL_SCANCODE_SPACE, 57}, {SDL_SCANCODE_CAPSLOCK, 58}, {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60}, {SDL_SCANCODE_F3, 61}, {SDL_SCANCODE_F4, 62}, {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64}, {SDL_SCANCODE_F7, 65}, {SDL_SCANCODE_F8, 66}, {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68}, {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71}, {SDL_SCANCODE_KP_8, 72}, {SDL_SCANCODE_KP_9, 73}, {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75}, {SDL_SCANCODE_KP_5, 76}, {SDL_SCANCODE_KP_6, 77}, {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79}, {SDL_SCANCODE_KP_2, 80}, {SDL_SCANCODE_KP_3, 81}, {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83}, {SDL_SCANCODE_NONUSBACKSLASH, 86}, {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88}, {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197}, {SDL_SCANCODE_HOME, 199}, {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_PAGEUP, 201}, {SDL_SCANCODE_LEFT, 203}, {SDL_SCANCODE_RIGHT, 205}, {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208}, {SDL_SCANCODE_PAGEDOWN, 209}, {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211}, {SDL_SCANCODE_LGUI, 219}, {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221},
};

// Linear search of kSdlKeys; an unlisted key gives 0, which LayoutVirtualKey maps to no virtual
// key.
int ScanCodeOfSdl(SDL_Scancode sdl) {
    for (const SdlKey& k : kSdlKeys)
        if (k.sdl == sdl) return k.scanCode;
    return 0;
}

// The US layout: the virtual key of each scan code (0: none).
int LayoutVirtualKey(int scanCode) {
    // kLetters holds three keyboard rows end to end: entries 0..9 for scan codes 16..25, 10..18
    // for 30..38, and 19..25 for 44..50.
    static const int kLetters[] = {
        // scan codes 16..25, 30..38, 44..50
        'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', 'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L',
        'Z', 'X', 'C', 'V', 'B', 'N', 'M'};
    // Scan codes 2..10 are the digit keys '1'..'9'; '0' comes after them at 11 and is handled in
    // the switch.
    if (scanCode >= 2 && scanCode <= 10) return '1' + (scanCode - 2);
    if (scanCode >= 16 && scanCode <= 25) return kLetters[scanCode - 16];
    // Example: scan code 30 gives kLetters[10], 'A', and scan code 44 gives kLetters[19], 'Z'.
    if (scanCode >= 30 && scanCode <= 38) return kLetters[10 + scanCode - 30];
    if (scanCode >= 44 && scanCode <= 50) return kLetters[19 + scanCode - 44];
    // F1..F10 lie on scan codes 59..68; F11 and F12 sit apart at 87 and 88 and are handled below.
    if (scanCode >= 59 && scanCode <= 68) return kVkF1 + (scanCode - 59);
    switch (scanCode) {
        case 1: return kVkEscape;
        case 11: return '0';
        case 12: return kVkOemMinus;
        case 13: return kVkOemPlus;
        case 14: return kVkBack;
        case 15: return kVkTab;
        case 26: return kVkOem4;
        case 27: return kVkOem6;
        // Keypad Enter shares Return, and the right Control and Alt share the generic keys.
        // SidedVirtualKey tells the left and right keys apart.
        case 28: case 156: return kVkReturn;
        case 29: case 157: return kVkControl;
        case 39: return kVkOem1;
        case 40: return kVkOem7;
        case 41: return kVkOem3;
        case 42: case 54: return kVkShift;
        case 43: return kVkOem5;
        case 51: return kVkOemComma;
        case 52: return kVkOemPeriod;
        case 53: return kVkOem2;
        case 55: return kVkMultiply;
        case 56: case 184: return kVkMenu;
        case 57: return kVkSpace;
        case 58: return kVkCapital;
        case 69: return kVkNumLock;
        case 70: return kVkScroll;
        case 71: return kVkNumpad0 + 7;
        case 72: return kVkNumpad0 + 8;
        case 73: return kVkNumpad0 + 9;
        case 74: return kVkSubtract;
        case 75: return kVkNumpad0 + 4;
        case 76: return kVkNumpad0 + 5;
        case 77: return kVkNumpad0 + 6;
        case 78: return kVkAdd;
        case 79: return kVkNumpad0 + 1;
        case 80: return kVkNumpad0 + 2;
        case 81: return kVkNumpad0 + 3;
        case 82: return kVkNumpad0;
        case 83: return kVkDecimal;
        case 86: return kVkOem102;
        case 87: return kVkF1 + 10;
        case 88: return kVkF1 + 11;
        case 181: return kVkDivide;
        case 197: return kVkPause;
        case 199: return kVkHome;
        case 200: return kVkUp;
        case 201: return kVkPrior;
        case 203: return kVkLeft;
        case 205: return kVkRight;
        case 207: return kVkEnd;
        case 208: return kVkDown;
        case 209: return kVkNext;
        case 210: return kVkInsert;
        case 211: return kVkDelete;
        case 219: return kVkLWin;
        case 220: return kVkRWin;
        case 221: return kVkApps;
        default: return 0;
    }
}

// The left or right variant that a generic Shift, Control or Alt key also sets.
int SidedVirtualKey(int scanCode) {
    // 0 for every other key, which SetVirtualKey ignores.
    switch (scanCode) {
        case 42: return kVkLShift;
        case 54: return kVkRShift;
        case 29: return kVkLControl;
        case 157: return kVkRControl;
        case 56: return kVkLMenu;
        case 184: return kVkRMenu;
        default: return 0;
    }
}

// The single input state that the key, pointer and joystick calls below all read and write.
struct Devices {
    bool directInputKnown = false;
    // Stays at its default until DirectInputAvailable first reads the environment or
    // SetDirectInputAvailable sets it.
    bool directInput = true;
    // 1 while the key of that scan code is down, else 0.
    std::uint8_t scanDown[256] = {};
    // A count, because two physical keys can map to one virtual key. With both Shift keys held,
    // releasing one leaves the generic Shift down.
    std::uint8_t virtualDown[256] = {};   // how many keys hold each virtual key down
    // Set on every press and cleared only when AsyncKeyState reads that key.
    std::uint8_t pressedSince[256] = {};  // went down since the last asking
    // Bit 0 flips on each press of Caps Lock, Num Lock or Scroll Lock.
    std::uint8_t toggles[256] = {};
    // Starts at 100, 100, the same place ResetInputState goes back to.
    int cursorX = 100, cursorY = 100;
    bool pointerShown = true;
    // The dx, dy and dz fields add up until ReadMouseDevice hands them out and clears them;
    // buttons hold 0x80 while down.
    MouseDeviceState mouse;  // motion gathered since the last read
    bool joysticksReady = false;
    // Parallel to virtualIndices: entry i is the open handle of the virtual device whose index is
    // virtualIndices[i].
    std::vector<SDL_Joystick*> virtualJoysticks;  // by attach order, held open
    std::vector<int> virtualIndices;
};

// A function-local static, built on first use.
Devices& D() {
    static Devices devices;
    return devices;
}

// Counts stop at 255, and a release at 0 is ignored. A vk of 0, meaning no key, changes nothing,
// so callers can pass unmapped keys freely.
void SetVirtualKey(int vk, bool down) {
    if (vk <= 0 || vk > 255) return;
    Devices& d = D();
    if (down) {
        if (d.virtualDown[vk] < 255) ++d.virtualDown[vk];
        d.pressedSince[vk] = 1;
    } else if (d.virtualDown[vk] > 0) {
        --d.virtualDown[vk];
    }
}

// Registered with atexit. The virtual devices are closed and detached before the joystick
// subsystem is shut down.
void QuitJoysticks() {
    DetachVirtualJoysticks();
    if (D().joysticksReady) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    D().joysticksReady = false;
}

// Starts the subsystem on first use and again after QuitJoysticks; the exit handler is registered
// only once however often this runs.
bool ReadyJoysticks() {
    Devices& d = D();
    if (d.joysticksReady) return true;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
    d.joysticksReady = true;
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(QuitJoysticks);
    }
    return true;
}

// Converts a hat to a value in hundredths of a degree, clockwise from up: up gives 0, right 9000,
// and left-up 31500. A centred hat, or any other value, gives 0xFFFFFFFF.
std::uint32_t PovOfHat(std::uint8_t hat) {
    switch (hat) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return 0xFFFFFFFFu;
    }
}

// Finds only devices made by AttachVirtualJoystick; any other index gives nullptr, so the setters
// below return false.
SDL_Joystick* VirtualJoystick(int index) {
    Devices& d = D();
    for (std::size_t i = 0; i < d.virtualIndices.size(); ++i)
        if (d.virtualIndices[i] == index) return d.virtualJoysticks[i];
    return nullptr;
}

}  // namespace

// Read once: any non-empty GAME_NO_DIRECTINPUT other than "0" turns it off. After
// SetDirectInputAvailable the environment is never consulted.
bool DirectInputAvailable() {
    Devices& d = D();
    if (!d.directInputKnown) {
        d.directInputKnown = true;
        const char* v = std::getenv("GAME_NO_DIRECTINPUT");
        d.directInput = !(v && *v && std::strcmp(v, "0") != 0);
    }
    return d.directInput;
}

void SetDirectInputAvailable(bool available) {
    D().directInputKnown = true;
    D().directInput = available;
}

// state must hold 256 bytes, indexed by scan code; 0x80 marks a key that is down.
void ReadKeyboardDevice(std::uint8_t* state) {
    for (int i = 0; i < 256; ++i) state[i] = D().scanDown[i] ? 0x80 : 0;
}

// state must hold 256 bytes. The high bit means held and the low bit the toggle; Caps Lock pressed
// once and released gives 0x01.
void ReadVirtualKeyState(std::uint8_t* state) {
    const Devices& d = D();
    for (int i = 0; i < 256; ++i)
        state[i] = static_cast<std::uint8_t>((d.virtualDown[i] ? 0x80 : 0) | (d.toggles[i] & 1));
}

// Reading clears the pressed-since flag. A key pressed and released between two calls gives 0x0001
// on the first call and 0 on the next.
std::int16_t AsyncKeyState(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 255) return 0;
    Devices& d = D();
    std::int16_t v = static_cast<std::int16_t>((d.virtualDown[virtualKey] ? 0x8000 : 0) | d.pressedSince[virtualKey]);
    d.pressedSince[virtualKey] = 0;
    return v;
}

int VirtualKeyOfScanCode(int scanCode) {
    return scanCode >= 0 && scanCode <= 255 ? LayoutVirtualKey(scanCode) : 0;
}

// state is a 256-byte virtual key array like ReadVirtualKeyState's; only the generic Shift, Caps
// Lock and Num Lock entries are looked at.
int CharacterOfKey(int vk, const std::uint8_t* state) {
    const bool shift = (state[kVkShift] & 0x80) != 0;
    const bool caps = (state[kVkCapital] & 1) != 0;
    // Shift and Caps Lock cancel each other out: 'A' with Caps Lock on and Shift held gives 'a'.
    if (vk >= 'A' && vk <= 'Z') return (shift != caps) ? vk : vk - 'A' + 'a';
    // The shifted digit is picked from the string by position: Shift with '1' gives index 1, '!',
    // and Shift with '0' gives ')'.
    if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
    // Keypad digits give characters only while Num Lock is toggled on; otherwise they give 0.
    if (vk >= kVkNumpad0 && vk <= kVkNumpad0 + 9) return (state[kVkNumLock] & 1) ? '0' + (vk - kVkNumpad0) : 0;
    struct Pair {
        int vk;
        char plain, shifted;
    };
    static const Pair kPairs[] = {
        {kVkSpace, ' ', ' '},       {kVkReturn, '\r', '\r'},   {kVkBack, 8, 8},          {kVkTab, 9, 9},
        {kVkEscape, 27, 27},        {kVkOemMinus, '-', '_'},   {kVkOemPlus, '=', '+'},   {kVkOem4, '[', '{'},
        {kVkOem6, ']', '}'},        {kVkOem1, ';', ':'},       {kVkOem7, '\'', '"'},     {kVkOem3, '`', '~'},
        {kVkOem5, '\\', '|'},       {kVkOemComma, ',', '<'},   {kVkOemPeriod, '.', '>'}, {kVkOem2, '/', '?'},
        {kVkOem102, '\\', '|'},     {kVkMultiply, '*', '*'},   {kVkAdd, '+', '+'},       {kVkSubtract, '-', '-'},
        {kVkDecimal, '.', '.'},     {kVkDivide, '/', '/'},
    };
    for (const Pair& p : kPairs)
        if (p.vk == vk) return static_cast<unsigned char>(shift ? p.shifted : p.plain);
    return 0;
}

void CursorPosition(int& x, int& y) {
    x = D().cursorX;
    y = D().cursorY;
}

// The stored position always changes. The real pointer is moved only when SDL video is running, a
// window has the mouse focus and the pointer is shown.
void SetCursorPosition(int x, int y) {
    Devices& d = D();
    d.cursorX = x;
    d.cursorY = y;
    SDL_Window* window = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetMouseFocus() : nullptr;
    if (window && d.pointerShown) SDL_WarpMouseInWindow(window, x, y);
}

// Hiding the pointer also turns on SDL's relative mode, so PumpInputEvents then takes motion as
// deltas rather than positions.
void ShowSystemPointer(bool show) {
    Devices& d = D();
    d.pointerShown = show;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
        SDL_SetRelativeMouseMode(show ? SDL_FALSE : SDL_TRUE);
    }
}

bool SystemPointerShown() { return D().pointerShown; }

// Hands out the motion gathered since the last read and clears it; button states carry over.
void ReadMouseDevice(MouseDeviceState& out) {
    Devices& d = D();
    out = d.mouse;
    d.mouse.dx = d.mouse.dy = d.mouse.dz = 0;
}

// The update lets newly attached devices show up in the count; a negative count from SDL is
// reported as 0.
int AttachedJoystickCount() {
    if (!ReadyJoysticks()) return 0;
    SDL_JoystickUpdate();
    return std::max(SDL_NumJoysticks(), 0);
}

// Both names get SDL's device name, or "Joystick" when SDL has none.
bool JoystickNames(int index, std::string& instance, std::string& product) {
    if (!ReadyJoysticks() || index < 0 || index >= SDL_NumJoysticks()) return false;
    const char* name = SDL_JoystickNameForIndex(index);
    instance = name ? name : "Joystick";
    product = instance;
    return true;
}

// The handle is SDL's joystick, open until CloseJoystick.
JoystickHandle OpenJoystick(int index) {
    if (!ReadyJoysticks() || index < 0 || index >= SDL_NumJoysticks()) return nullptr;
    return SDL_JoystickOpen(index);
}

// Does nothing once the subsystem has been shut down, for example by the exit handler.
void CloseJoystick(JoystickHandle joystick) {
    if (joystick && D().joysticksReady) SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick));
}

// out is reset on every read, so entries the device lacks stay zero. At most 6 axes, the first hat
// and 32 buttons are copied, matching the layout AttachVirtualJoystick gives; buttons read 0x80
// when down.
bool ReadJoystick(JoystickHandle joystick, JoystickReading& out) {
    SDL_Joystick* j = static_cast<SDL_Joystick*>(joystick);
    if (!j || !SDL_JoystickGetAttached(j)) return false;
    SDL_JoystickUpdate();
    out = JoystickReading{};
    const int axes = std::min(SDL_JoystickNumAxes(j), 6);
    for (int a = 0; a < axes; ++a) out.axes[a] = SDL_JoystickGetAxis(j, a);
    if (SDL_JoystickNumHats(j) > 0) out.pov = PovOfHat(SDL_JoystickGetHat(j, 0));
    const int buttons = std::min(SDL_JoystickNumButtons(j), 32);
    for (int b = 0; b < buttons; ++b) out.buttons[b] = SDL_JoystickGetButton(j, b) ? 0x80 : 0;
    return true;
}

// Opens the device for this one read and closes it again.
bool ReadJoystickAt(int index, JoystickReading& out) {
    if (!ReadyJoysticks() || index < 0 || index >= SDL_NumJoysticks()) return false;
    SDL_Joystick* j = SDL_JoystickOpen(index);
    if (!j) return false;
    const bool read = ReadJoystick(j, out);
    SDL_JoystickClose(j);
    return read;
}

bool JoystickCanRumble(JoystickHandle joystick) {
    SDL_Joystick* j = static_cast<SDL_Joystick*>(joystick);
    return j && SDL_JoystickHasRumble(j) == SDL_TRUE;
}

// Strength is clamped to 0..1 and scaled onto both motors: 0.5 gives 32767, since 32767.5 is
// truncated.
bool RumbleJoystick(JoystickHandle joystick, float strength, std::uint32_t milliseconds) {
    SDL_Joystick* j = static_cast<SDL_Joystick*>(joystick);
    if (!j) return false;
    const float s = std::clamp(strength, 0.0f, 1.0f);
    const auto level = static_cast<Uint16>(s * 65535.0f);
    return SDL_JoystickRumble(j, level, level, milliseconds) == 0;
}

// The device is opened at once and kept open so the setters can reach it; if opening fails it is
// detached again. Returns the device index, or -1.
int AttachVirtualJoystick(const char* name) {
    if (!ReadyJoysticks()) return -1;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 6;
    desc.nbuttons = 32;
    desc.nhats = 1;
    desc.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return -1;
    SDL_Joystick* j = SDL_JoystickOpen(index);
    if (!j) {
        SDL_JoystickDetachVirtual(index);
        return -1;
    }
    D().virtualJoysticks.push_back(j);
    D().virtualIndices.push_back(index);
    return index;
}

bool SetVirtualJoystickAxis(int index, int axis, std::int16_t value) {
    SDL_Joystick* j = VirtualJoystick(index);
    return j && SDL_JoystickSetVirtualAxis(j, axis, value) == 0;
}

bool SetVirtualJoystickButton(int index, int button, bool down) {
    SDL_Joystick* j = VirtualJoystick(index);
    return j && SDL_JoystickSetVirtualButton(j, button, down ? 1 : 0) == 0;
}

bool SetVirtualJoystickHat(int index, std::uint8_t directions) {
    SDL_Joystick* j = VirtualJoystick(index);
    return j && SDL_JoystickSetVirtualHat(j, 0, directions) == 0;
}

void DetachVirtualJoysticks() {
    Devices& d = D();
    // Closed and detached in the reverse order of attaching.
    for (std::size_t i = d.virtualJoysticks.size(); i-- > 0;) {
        SDL_JoystickClose(d.virtualJoysticks[i]);
        SDL_JoystickDetachVirtual(d.virtualIndices[i]);
    }
    d.virtualJoysticks.clear();
    d.virtualIndices.clear();
}

// A report of a state the key already has is ignored, so the virtual key counts never double. Both
// the generic and the sided key change: scan code 54 moves kVkShift and kVkRShift.
void InputKey(int scanCode, bool down) {
    if (scanCode < 0 || scanCode > 255) return;
    Devices& d = D();
    if ((d.scanDown[scanCode] != 0) == down) return;
    d.scanDown[scanCode] = down ? 1 : 0;
    const int vk = LayoutVirtualKey(scanCode);
    if (down && (vk == kVkCapital || vk == kVkNumLock || vk == kVkScroll)) d.toggles[vk] ^= 1;
    SetVirtualKey(vk, down);
    SetVirtualKey(SidedVirtualKey(scanCode), down);
}

// The absolute position is turned into a delta, so the mouse device sees the motion too.
void InputPointerTo(int x, int y) { InputPointerBy(x - D().cursorX, y - D().cursorY); }

void InputPointerBy(int dx, int dy) {
    Devices& d = D();
    d.cursorX += dx;
    d.cursorY += dy;
    d.mouse.dx += dx;
    d.mouse.dy += dy;
}

// Button 0 is left, 1 right and 2 middle; any other number is ignored, and a repeated state
// changes nothing.
void InputMouseButton(int button, bool down) {
    static const int kVirtual[3] = {kVkLButton, kVkRButton, kVkMButton};
    if (button < 0 || button > 2) return;
    Devices& d = D();
    if ((d.mouse.buttons[button] != 0) == down) return;
    d.mouse.buttons[button] = down ? 0x80 : 0;
    SetVirtualKey(kVirtual[button], down);
}

// Each notch adds 120 to dz, so -1 gives -120.
void InputWheel(int notches) { D().mouse.dz += notches * 120; }

// The pointer visibility, joysticks and DirectInput choice are left as they are.
void ResetInputState() {
    Devices& d = D();
    std::memset(d.scanDown, 0, sizeof d.scanDown);
    std::memset(d.virtualDown, 0, sizeof d.virtualDown);
    std::memset(d.pressedSince, 0, sizeof d.pressedSince);
    std::memset(d.toggles, 0, sizeof d.toggles);
    d.cursorX = d.cursorY = 100;
    d.mouse = MouseDeviceState{};
}

// Does nothing until SDL's event subsystem is running. With window 0, close and focus events are
// dropped, but input events are still taken.
void PumpInputEvents(hostcommon::WindowId window) {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_PumpEvents();
    SDL_Event event;
    // Bounded: a flood of events is taken over several pumps.
    for (int n = 0; n < 4096 && SDL_PollEvent(&event); ++n) {
        switch (event.type) {
            case SDL_QUIT:
                if (window) hostcommon::Messages().Post(window, WM_CLOSE, 0, 0);
                break;
            case SDL_WINDOWEVENT:
                if (!window) break;
                if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                    hostcommon::Messages().Post(window, WM_CLOSE, 0, 0);
                else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    hostcommon::Messages().Post(window, WM_ACTIVATE, WA_ACTIVE, 0);
                else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    hostcommon::Messages().Post(window, WM_ACTIVATE, WA_INACTIVE, 0);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Auto-repeat events are skipped so that a held key counts as one press.
                if (!event.key.repeat) InputKey(ScanCodeOfSdl(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
                break;
            case SDL_MOUSEMOTION:
                // With the pointer shown SDL gives window positions; hidden, in relative mode, it
                // gives deltas.
                if (D().pointerShown)
                    InputPointerTo(event.motion.x, event.motion.y);
                else
                    InputPointerBy(event.motion.xrel, event.motion.yrel);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // Any other button gives -1, which InputMouseButton ignores.
                const int b = event.button.button == SDL_BUTTON_LEFT    ? 0
                              : event.button.button == SDL_BUTTON_RIGHT ? 1
                              : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                          : -1;
                InputMouseButton(b, event.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_MOUSEWHEEL:
                InputWheel(event.wheel.y);
                break;
            default:
                break;
        }
    }
}

// "SCAN" or "scan" followed by one to three digits gives that number when it is at most 255, so
// "SCAN57" gives 57. Any other name is looked up without regard to case, so "esc" gives 1.
// Mixed-case prefixes, "SCAN" alone and unknown names give -1.
int ScanCodeOfName(const std::string& name) {
    if (name.empty()) return -1;
    if (name.size() > 4 && (name.compare(0, 4, "SCAN") == 0 || name.compare(0, 4, "scan") == 0)) {
        const std::string digits = name.substr(4);
        if (digits.empty() || digits.size() > 3 ||
            !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
            return -1;
        const int n = std::atoi(digits.c_str());
        return n <= 255 ? n : -1;
    }
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const KeyName& k : kKeyNames)
        if (upper == k.name) return k.scanCode;
    return -1;
}

}  // namespace win32host
