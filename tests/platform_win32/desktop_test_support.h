// What the desktop's tests share: the graphics context opened once, headless,
// as start-up opens it (800 x 600, 60 frames per second), and made the
// engine's context.
#pragma once

#include <GL/gl.h>

#include "platform/graphics_context.h"
#include "runtime/engine_singletons.h"
#include "runtime/engine_startup.h"

namespace desktoptest {

inline OpenGLRevovavi& Context() {
    static OpenGLRevovavi* context = [] {
        gProjectOptions = ProjectOptions{800, 600, 0, 60, 1, 0, 0};
        auto* c = new OpenGLRevovavi();
        c->InitScreen(nullptr, 800, 600, 0, 60, 0);
        gGraphics = c;
        return c;
    }();
    return *context;
}

// The viewport GL holds now.
struct Viewport {
    GLint x, y, w, h;
    bool operator==(const Viewport&) const = default;
};
inline Viewport CurrentViewport() {
    GLint v[4] = {};
    glGetIntegerv(GL_VIEWPORT, v);
    return {v[0], v[1], v[2], v[3]};
}

}  // namespace desktoptest
