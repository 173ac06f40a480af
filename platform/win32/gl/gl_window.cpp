// OpenGLRevovavi on the desktop: the window and its OpenGL context, full screen
// and window mode, and the frame period.
//
// The process has one GL context.  Its pixel format, multisampling included,
// is chosen before the first window, so the context is never made twice; a
// change of mode resizes or re-shows the window and never releases a texture or
// the context.  A failed switch to full screen leaves the desktop's mode as it
// was.  The desktop's placement of other windows is not recorded: there are
// none to restore here.
#include <GL/gl.h>

#include <cstring>

#include "host/win32/desktop_window.h"
#include "host/win32/dialogs.h"
#include "platform/win32/error_log.h"
#include "platform/win32/gl/gl_extensions.h"
#include "platform/win32/gl/opengl_revovavi.h"

namespace {

// The window frame the desktop adds around a client area.
constexpr int kCaptionHeight = 23;
constexpr int kBorder = 1;
// Bits of the desktop's pixels.
constexpr int kDesktopBits = 32;

bool g_classRegistered = false;
bool g_softwareWarned = false;

double PeriodFor(int framesPerSecond) { return framesPerSecond <= 0 ? 2.0 : 1000.0 / framesPerSecond; }

// The desktop's own software renderer earns its users a warning; this host's
// renderer is never its generic format, and only that exact name counts.
void WarnOfSoftwareRenderer() {
    if (g_softwareWarned) return;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const bool generic = win32host::PixelFormatIsGeneric();
    const bool gdi = renderer && std::strcmp(renderer, "Mesa Windows GDI Driver") == 0;
    if (!generic && !gdi) return;
    g_softwareWarned = true;
    win32host::ShowMessageBox("!!OpenGL Software Emulation!!",
                              "Please update your GFX adapter's driver\nso it can render OpenGL by HARDWARE\n\n\n"
                              "Bitte aktualisieren Sie Ihren\nGrafkkartentreiber, damit er OpenGL\nper HARDWARE "
                              "unterst\xfctzt!");
    WriteErrorLogLine("OpenGL Software Emulation");
}

void* LookUpEntryPoint(const char* name) { return win32host::GlEntryPoint(name); }

}  // namespace

int ChooseMultisampleFormat(int samples) {
    if (!HasGlExtension("WGL_ARB_multisample")) return 0;
    for (int s = samples; s > 0; s /= 2)
        if (win32host::MultisampleFormatOffered(s)) return s;
    return 0;
}

int OpenGLRevovavi::InitScreen(void* inst, int width, int height, int colourDepth, int framesPerSecond,
                               int samples) {
    framePeriod = PeriodFor(framesPerSecond);
    if (!g_classRegistered) g_classRegistered = true;
    instance = inst;
    multisample = samples;
    // The pixel format, samples included, is settled before the window.
    const int chosen = samples != 0 && !win32host::ContextExists() ? ChooseMultisampleFormat(samples) : 0;
    if (chosen == 0) multisample = 0;

    int screenW = 0, screenH = 0;
    win32host::ScreenSize(screenW, screenH);
    if (width == 0) width = screenW;
    if (height == 0) height = screenH;
    width = width < 0 ? -width : width;
    height = height < 0 ? -height : height;
    hostcommon::WindowRect rect;
    rect.left = (screenW - width) / 2;
    rect.top = (screenH - height) / 2;
    rect.right = rect.left + width;
    rect.bottom = rect.top + height + kCaptionHeight + 6 * kBorder;
    window = win32host::CreateDesktopWindow("Quarvel", "Quarvel", &MainWindowProc, rect, width, height, chosen);
    if (!window) return 0;

    fullscreen = 0;
    colourBits = colourDepth == 0 ? kDesktopBits : colourDepth;
    screenWidth = width;
    screenHeight = height;
    glContext = 1;

    WarnOfSoftwareRenderer();

    clockBase = ClockNow();
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    LoadGlEntryPoints(extensions, &LookUpEntryPoint, reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    LoadFramebufferEntryPoints(extensions, &LookUpEntryPoint);

    win32host::ShowDesktopWindow(window, true);
    SetViewport(0, 0, 0, 0);
    glReady = 1;
    return 1;
}

int OpenGLRevovavi::EnterFullscreen() {
    if (!window || !win32host::EnterDisplayMode(window, screenWidth, screenHeight)) {
        WriteErrorLogLine("No Fullscreen Mode available");
        EnterWindowMode();
        return 0;
    }
    // The window takes the new size; should it fail, the desktop gets its
    // own mode back.
    if (!win32host::ResizeDesktopWindow(window, screenWidth, screenHeight)) {
        win32host::RestoreDisplayMode(window);
        return 0;
    }
    SetViewport(0, 0, 0, 0);
    win32host::ShowDesktopWindow(window, true);
    fullscreen = 1;
    return 1;
}

int OpenGLRevovavi::EnterWindowMode() {
    if (fullscreen) win32host::RestoreDisplayMode(window);
    if (window) {
        win32host::ResizeDesktopWindow(window, screenWidth, screenHeight);
        win32host::ShowDesktopWindow(window, true);
    }
    SetViewport(0, 0, 0, 0);
    fullscreen = 0;
    return 1;
}

int OpenGLRevovavi::LeaveFullscreen() {
    if (fullscreen) win32host::RestoreDisplayMode(window);
    if (window) win32host::ShowDesktopWindow(window, false);
    fullscreen = 0;
    return 1;
}

int OpenGLRevovavi::ChangeScreenMode(int width, int height, int colourDepth, int full) {
    if (width != 0) screenWidth = width;
    if (height != 0) screenHeight = height;
    if (colourDepth != 0) colourBits = colourDepth;
    return full != 0 ? EnterFullscreen() : EnterWindowMode();
}

void OpenGLRevovavi::CloseScreen() {
    for (int i = 0; i < kSpriteCount; ++i) ReleaseSprite(i);
    for (int i = 0; i < kBackgroundCount; ++i) ReleaseBackground(i);
    if (window) {
        EnterWindowMode();
        win32host::DetachContext();
        win32host::DestroyDesktopWindow(window);
    }
    screenWidth = 0;
    screenHeight = 0;
    window = 0;
}

void OpenGLRevovavi::SetFrameRateLimit(int framesPerSecond) { framePeriod = PeriodFor(framesPerSecond); }
