// Temporary stand-in for the handheld's input device.
#include <cstring>

#include "platform/gp2x/gp2x_input.h"

namespace {
// PollButtons copies this word into buttonWord, so a value set by SetSimulatedButtons shows only
// after the next poll.
std::uint32_t g_simulated = 0;
}

void Gp2xInput::SetSimulatedButtons(std::uint32_t word) { g_simulated = word; }

void Gp2xInput::Open(int, void*, int) {
    joystickCount = 1;
    buttonWord = 0;
}

void Gp2xInput::Close() { pointerShown = 1; }

void Gp2xInput::PollButtons() { buttonWord = g_simulated; }

int Gp2xInput::ReadJoystick(JoystickState& out, int) {
    std::memset(&out, 0, sizeof out);
    out.hats[0] = out.hats[1] = out.hats[2] = out.hats[3] = 0xFFFFFFFFu;
    // Button i takes bit kButtonBits[i] of the word, so with bit 12 set, buttons[0] is 1.
    static const int kButtonBits[11] = {12, 13, 14, 15, 18, 8, 9, 17, 16, 10, 11};
    for (int i = 0; i < 11; ++i) out.buttons[i] = (buttonWord >> kButtonBits[i]) & 1u;
    return 1;
}
