// The desktop window and the process's one OpenGL context (see
// desktop_window.h).
//
// Headless, the context lives on an EGL display of Mesa's surfaceless platform
// and each window draws into a pbuffer of its client size: framebuffer 0, with
// the same alpha, depth and stencil bits as a window, single-buffered, so the
// frame is read back at the swap.  With a display, SDL2 makes the window and
// the context through EGL.  SDL ends its EGL display together with its last
// OpenGL window, and the context with it: so the SDL window, once made, stays
// for the life of the process and is hidden, resized and titled anew for each
// desktop window; the context never goes before the process ends.
#include "host/win32/desktop_window.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/common/setting_values.h"
#include "host/common/window_messages.h"
#include "host/win32/input_devices.h"
#include "host/win32/input_script.h"

namespace win32host {

namespace {

constexpr int kHeadlessScreenWidth = 800;
constexpr int kHeadlessScreenHeight = 600;

struct Host {
    // The process that made the graphics context and ends it at exit.
    pid_t graphicsProcess = 0;
    bool settingsRead = false;
    hostcommon::FrameSettings settings;
    bool sdlVideo = false;

    // Headless: the EGL display, its config and the pbuffer of the window.
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface pbuffer = EGL_NO_SURFACE;
    bool displayReady = false;
    bool multisampleKnown = false;
    bool multisampleOffered = false;

    // With a display: the SDL window and its context.
    SDL_Window* sdlWindow = nullptr;
    SDL_GLContext sdlContext = nullptr;

    int samples = 0;  // of the one context, fixed when it is made
    int alphaBits = 8;
    WindowId window = 0;  // the desktop window the surface belongs to
    int clientWidth = 0, clientHeight = 0;
    bool displayMode = false;

    long framesShown = 0;
    bool keepFrames = false;
    std::vector<std::uint8_t> lastFrame;
    int lastWidth = 0, lastHeight = 0;
    FrameObserver observer = nullptr;
};

Host& TheHost() {
    static Host host;
    return host;
}

// GAME_GL_NO_ALPHA: a pixel format without alpha bits.
bool NoAlphaSetting() {
    return hostcommon::FlagSetting("GAME_GL_NO_ALPHA", "expected 1 (a pixel format without alpha bits) or 0");
}

const hostcommon::FrameSettings& Settings() {
    Host& h = TheHost();
    if (!h.settingsRead) {
        h.settings = hostcommon::FrameSettingsFromEnvironment();
        // The desktop's own flags are read later, when they are needed; they
        // are checked here too, so that a bad one is refused at start.
        NoAlphaSetting();
        DirectInputAvailable();
        h.settingsRead = true;
    }
    return h.settings;
}

// The one pixel format, headless and in a window alike.
void FormatAttributes(EGLint* out, int samples, int alpha) {
    const EGLint attributes[] = {EGL_RED_SIZE,     8,
                                 EGL_GREEN_SIZE,   8,
                                 EGL_BLUE_SIZE,    8,
                                 EGL_ALPHA_SIZE,   alpha,
                                 EGL_DEPTH_SIZE,   24,
                                 EGL_STENCIL_SIZE, 8,
                                 EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                 EGL_SAMPLE_BUFFERS, samples > 0 ? 1 : 0,
                                 EGL_SAMPLES,      samples > 0 ? samples : 0,
                                 EGL_NONE};
    std::memcpy(out, attributes, sizeof attributes);
}

// The surfaceless display, made once; it also answers which formats exist.
bool ReadyDisplay() {
    Host& h = TheHost();
    if (h.displayReady) return h.display != EGL_NO_DISPLAY;
    h.displayReady = true;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return false;
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY) return false;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(d, &major, &minor)) return false;
    h.display = d;
    return true;
}

bool FormatExists(int samples, int alpha, EGLConfig* config) {
    if (!ReadyDisplay()) return false;
    EGLint attributes[32];
    FormatAttributes(attributes, samples, alpha);
    EGLConfig found = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(TheHost().display, attributes, &found, 1, &count) || count < 1) return false;
    if (config) *config = found;
    return true;
}

void EndProcessHost() {
    Host& h = TheHost();
    // A forked copy of the process inherits the driver's state but not its
    // worker threads: ending the context there would wait for them forever.
    // The parent ends it.
    if (::getpid() != h.graphicsProcess) return;
    if (h.sdlWindow) {
        SDL_GL_MakeCurrent(h.sdlWindow, nullptr);
        if (h.sdlContext) SDL_GL_DeleteContext(h.sdlContext);
        SDL_DestroyWindow(h.sdlWindow);
        h.sdlWindow = nullptr;
        h.sdlContext = nullptr;
    }
    if (h.display != EGL_NO_DISPLAY) {
        eglMakeCurrent(h.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (h.pbuffer != EGL_NO_SURFACE) eglDestroySurface(h.display, h.pbuffer);
        if (h.context != EGL_NO_CONTEXT) eglDestroyContext(h.display, h.context);
        eglTerminate(h.display);
        eglReleaseThread();
        h.display = EGL_NO_DISPLAY;
        h.pbuffer = EGL_NO_SURFACE;
        h.context = EGL_NO_CONTEXT;
    }
}

// Ends the graphics context when this process exits.
void EndAtExit() {
    Host& h = TheHost();
    if (h.graphicsProcess == ::getpid()) return;
    h.graphicsProcess = ::getpid();
    std::atexit(EndProcessHost);
}

bool ReadySdlVideo() {
    Host& h = TheHost();
    if (h.sdlVideo) return true;
    // One loader for both ways: SDL's context comes from EGL as well.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    h.sdlVideo = true;
    return true;
}

// Headless: a pbuffer of the client size, with the context made the first time.
bool OpenHeadlessSurface(int width, int height) {
    Host& h = TheHost();
    if (h.context == EGL_NO_CONTEXT) {
        if (!FormatExists(h.samples, h.alphaBits, &h.config)) return false;
        if (!eglBindAPI(EGL_OPENGL_API)) return false;
        // No version asked for: the compatibility profile the drawing needs.
        h.context = eglCreateContext(h.display, h.config, EGL_NO_CONTEXT, nullptr);
        if (h.context == EGL_NO_CONTEXT) return false;
        EndAtExit();
    }
    const EGLint size[] = {EGL_WIDTH, width > 0 ? width : 1, EGL_HEIGHT, height > 0 ? height : 1, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(h.display, h.config, size);
    if (surface == EGL_NO_SURFACE) return false;
    if (!eglMakeCurrent(h.display, surface, surface, h.context)) {
        eglDestroySurface(h.display, surface);
        return false;
    }
    if (h.pbuffer != EGL_NO_SURFACE) eglDestroySurface(h.display, h.pbuffer);
    h.pbuffer = surface;
    return true;
}

bool OpenSdlSurface(const std::string& title, const hostcommon::WindowRect& rect, int width, int height) {
    Host& h = TheHost();
    if (!ReadySdlVideo()) return false;
    if (!h.sdlWindow) {
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, h.alphaBits);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, h.samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, h.samples);
        h.sdlWindow = SDL_CreateWindow(title.c_str(), rect.left, rect.top, width, height,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!h.sdlWindow) return false;
        h.sdlContext = SDL_GL_CreateContext(h.sdlWindow);
        if (!h.sdlContext) {
            SDL_DestroyWindow(h.sdlWindow);
            h.sdlWindow = nullptr;
            return false;
        }
        EndAtExit();
    } else {
        SDL_SetWindowTitle(h.sdlWindow, title.c_str());
        SDL_SetWindowSize(h.sdlWindow, width, height);
        SDL_SetWindowPosition(h.sdlWindow, rect.left, rect.top);
    }
    return SDL_GL_MakeCurrent(h.sdlWindow, h.sdlContext) == 0;
}

// Reads the back buffer (the frame about to be shown) as R, G, B rows from the
// top.
void ReadBackFrame(std::vector<std::uint8_t>& rgb, int width, int height) {
    rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
    if (width <= 0 || height <= 0) return;
    std::vector<std::uint8_t> bottomUp(rgb.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgb[static_cast<std::size_t>(y) * row], &bottomUp[static_cast<std::size_t>(height - 1 - y) * row],
                    row);
}

// A frame has been shown: kept, saved, counted against the limit, and handed
// to the observer.
void FrameShown(bool readable) {
    Host& h = TheHost();
    const hostcommon::FrameSettings& s = Settings();
    const long number = h.framesShown;
    const bool save = hostcommon::ShouldSaveFrame(s, number);
    if (readable && (save || h.keepFrames)) {
        ReadBackFrame(h.lastFrame, h.clientWidth, h.clientHeight);
        h.lastWidth = h.clientWidth;
        h.lastHeight = h.clientHeight;
        if (save) hostcommon::SaveFrameRgbPng(s, number, h.lastFrame.data(), h.clientWidth, h.clientHeight);
    }
    // What the program reads while it makes the next frame: the script's
    // events up to this one.
    SetScriptWindow(h.window);
    ApplyInputScript(number);
    if (h.observer) h.observer(number);
    if (s.maxFrames > 0 && number >= s.maxFrames && h.window)
        hostcommon::Messages().Post(h.window, WM_CLOSE, 0, 0);
}

}  // namespace

bool Headless() { return Settings().headless; }

void SetFrameSettings(const hostcommon::FrameSettings& settings) {
    Host& h = TheHost();
    h.settings = settings;
    h.settingsRead = true;
}

bool MultisampleFormatOffered(int samples) {
    return samples > 0 && FormatExists(samples, TheHost().alphaBits, nullptr);
}

const char* WindowSystemExtensions() {
    Host& h = TheHost();
    if (!h.multisampleKnown) {
        h.multisampleKnown = true;
        h.multisampleOffered = FormatExists(2, h.alphaBits, nullptr) || FormatExists(4, h.alphaBits, nullptr);
    }
    return h.multisampleOffered ? "WGL_ARB_multisample" : "";
}

WindowId CreateDesktopWindow(const std::string& className, const std::string& title,
                             hostcommon::WindowProcedure procedure, const hostcommon::WindowRect& rect,
                             int clientWidth, int clientHeight, int samples) {
    Host& h = TheHost();
    if (!ContextExists()) {
        h.alphaBits = NoAlphaSetting() ? 0 : 8;
        h.samples = samples > 0 ? samples : 0;
    }
    const bool opened = Headless() ? OpenHeadlessSurface(clientWidth, clientHeight)
                                   : OpenSdlSurface(title, rect, clientWidth, clientHeight);
    if (!opened) return 0;
    WindowId window = hostcommon::Messages().CreateWindow(className, title, procedure, rect, false);
    if (!window) {
        DetachContext();
        return 0;
    }
    h.window = window;
    h.clientWidth = clientWidth;
    h.clientHeight = clientHeight;
    glViewport(0, 0, clientWidth, clientHeight);
    // The first window opens on a black frame: frame 0.
    if (h.framesShown == 0) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        FrameShown(true);
    }
    return window;
}

bool DestroyDesktopWindow(WindowId window) {
    Host& h = TheHost();
    if (window == 0 || window != h.window) return false;
    DetachContext();
    if (h.sdlWindow) SDL_HideWindow(h.sdlWindow);
    if (h.pbuffer != EGL_NO_SURFACE) {
        eglDestroySurface(h.display, h.pbuffer);
        h.pbuffer = EGL_NO_SURFACE;
    }
    h.window = 0;
    h.displayMode = false;
    return hostcommon::Messages().DestroyWindow(window);
}

bool MakeContextCurrent(WindowId window) {
    Host& h = TheHost();
    if (window == 0 || window != h.window) return false;
    if (h.sdlWindow) return SDL_GL_MakeCurrent(h.sdlWindow, h.sdlContext) == 0;
    return h.pbuffer != EGL_NO_SURFACE && eglMakeCurrent(h.display, h.pbuffer, h.pbuffer, h.context);
}

void DetachContext() {
    Host& h = TheHost();
    if (h.sdlWindow) SDL_GL_MakeCurrent(h.sdlWindow, nullptr);
    if (h.context != EGL_NO_CONTEXT) eglMakeCurrent(h.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool ContextExists() {
    Host& h = TheHost();
    return h.context != EGL_NO_CONTEXT || h.sdlContext != nullptr;
}

bool SetWindowTitle(WindowId window, const std::string& title) {
    Host& h = TheHost();
    if (!hostcommon::Messages().SetTitle(window, title)) return false;
    if (window == h.window && h.sdlWindow) SDL_SetWindowTitle(h.sdlWindow, title.c_str());
    return true;
}

bool ShowDesktopWindow(WindowId window, bool visible) {
    Host& h = TheHost();
    if (!hostcommon::Messages().SetVisible(window, visible)) return false;
    if (window == h.window && h.sdlWindow) {
        if (visible) {
            SDL_ShowWindow(h.sdlWindow);
            SDL_RaiseWindow(h.sdlWindow);
        } else {
            SDL_HideWindow(h.sdlWindow);
        }
    }
    return true;
}

bool ResizeDesktopWindow(WindowId window, int clientWidth, int clientHeight) {
    Host& h = TheHost();
    if (window == 0 || window != h.window || clientWidth <= 0 || clientHeight <= 0) return false;
    if (clientWidth == h.clientWidth && clientHeight == h.clientHeight) return true;
    if (h.sdlWindow) {
        SDL_SetWindowSize(h.sdlWindow, clientWidth, clientHeight);
    } else if (!OpenHeadlessSurface(clientWidth, clientHeight)) {
        return false;
    }
    h.clientWidth = clientWidth;
    h.clientHeight = clientHeight;
    return true;
}

void ScreenSize(int& width, int& height) {
    width = kHeadlessScreenWidth;
    height = kHeadlessScreenHeight;
    SDL_DisplayMode mode{};
    if (!Headless() && ReadySdlVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        width = mode.w;
        height = mode.h;
    }
}

bool EnterDisplayMode(WindowId window, int width, int height) {
    Host& h = TheHost();
    if (window == 0 || window != h.window || width <= 0 || height <= 0) return false;
    if (h.sdlWindow) {
        SDL_DisplayMode wanted{};
        wanted.w = width;
        wanted.h = height;
        SDL_DisplayMode closest{};
        if (!SDL_GetClosestDisplayMode(0, &wanted, &closest)) return false;
        if (SDL_SetWindowDisplayMode(h.sdlWindow, &closest) != 0) return false;
        if (SDL_SetWindowFullscreen(h.sdlWindow, SDL_WINDOW_FULLSCREEN) != 0) return false;
    }
    h.displayMode = true;
    return true;
}

void RestoreDisplayMode(WindowId window) {
    Host& h = TheHost();
    if (!h.displayMode || window != h.window) return;
    if (h.sdlWindow) SDL_SetWindowFullscreen(h.sdlWindow, 0);
    h.displayMode = false;
}

bool InDisplayMode() { return TheHost().displayMode; }

void SwapDesktopWindow(WindowId window) {
    Host& h = TheHost();
    if (window == 0 || window != h.window) return;
    ++h.framesShown;
    FrameShown(true);
    if (h.sdlWindow) SDL_GL_SwapWindow(h.sdlWindow);
    // A pbuffer has nothing to swap: what was drawn was shown as it was read.
}

long FramesShown() { return TheHost().framesShown; }

const std::vector<std::uint8_t>& LastShownFrame(int& width, int& height) {
    Host& h = TheHost();
    width = h.lastWidth;
    height = h.lastHeight;
    return h.lastFrame;
}

void KeepShownFrames(bool keep) { TheHost().keepFrames = keep; }

FrameObserver SetFrameObserver(FrameObserver observer) {
    FrameObserver previous = TheHost().observer;
    TheHost().observer = observer;
    return previous;
}

void* GlEntryPoint(const char* name) {
    return name ? reinterpret_cast<void*>(eglGetProcAddress(name)) : nullptr;
}

bool PixelFormatIsGeneric() { return false; }

int AlphaBits() { return TheHost().alphaBits; }

void PumpHostEvents() {
    Host& h = TheHost();
    PumpInputEvents(h.window);
}

}  // namespace win32host
