// The graphics context (temporary stand-in).
//
// Only the members that start-up, the frame flip and program end call exist
// here, with just enough behaviour for a program to start, flip frames and end
// headless: the screen size, the full-screen flag, the viewport, the frame
// period and the frame limiter.  Nothing is drawn.  The real context with its
// sprite, background, font and target tables replaces this file.
#pragma once

#include <cstdint>

class OpenGLRevovavi {
public:
    OpenGLRevovavi();
    virtual ~OpenGLRevovavi();

    int InitScreen(void* instance, int width, int height, int colourDepth, int framesPerSecond,
                   int multisample, int fullscreen);
    double PresentFrame();
    void SetFrameRateLimit(int framesPerSecond);
    int PumpMessages();
    int EnterFullscreen();
    int LeaveFullscreen();
    void ChangeScreenMode(int width, int height, int colourDepth, int fullscreen);
    void SetViewport(int x, int y, int w, int h);
    void BlitBackground(int slot);

    float alpha = 0.0f;
    std::uint8_t fullscreen = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    int viewportX = 0, viewportY = 0, viewportW = 0, viewportH = 0;
    double frameDeadline = 0.0;
    double framePeriod = 0.0;
    long framesPresented = 0;
};
