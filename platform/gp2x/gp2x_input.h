// The handheld's input device (temporary stand-in: a button word that tests set
// directly, turned into the joystick record the frame flip reads).  The real
// device with the GPIO buttons and the touch screen replaces this file.
#pragma once

#include <cstdint>

struct JoystickState {
    std::int32_t x, y, z, rx, ry, rz;
    std::int32_t sliders[2];
    std::uint32_t hats[4];
    std::uint8_t buttons[32];
};

class Gp2xInput {
public:
    void Open(int windowHandle, void* instance, int hidePointer);
    void Close();
    void PollButtons();
    int ReadJoystick(JoystickState& out, int joystick);

    std::uint32_t buttonWord = 0;
    std::uint8_t pointerShown = 0;
    std::int32_t joystickCount = 0;

    // The word the next poll reads.
    static void SetSimulatedButtons(std::uint32_t word);
};
