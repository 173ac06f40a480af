// The handheld's screen device (temporary stand-in: only the blend value that
// the frame flip resets).
#pragma once

class Gp2xDisplay {
public:
    void SetBlendMode(int value) { blendValue = value; }
    int blendValue = 0;
};

extern Gp2xDisplay gDisplay;
