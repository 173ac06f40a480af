// What the 3D subsystem and the arrays need of the rest of a program, for the
// tests that run them with the pocket device's build constants before that
// program exists: the engine globals start-up would set, a program end that
// writes the end report as the handheld does in debug mode, and the handful of
// 2D-context members the 3D commands call.  The tests give the 3D context no 2D
// context, so the members are never reached; they only complete the link.  The
// media-archive records start empty, as start-up leaves them without an
// archive; a surface made from a scene's picture holds no memory here, since
// the pocket device's surface memory comes with its program (the picture
// itself is still decoded).
#include <cstdio>
#include <cstdlib>

#include "files/media_archive.h"
#include "gfx2d/opengl_revovavi.h"
#include "gfx2d/surface565.h"
#include "platform/platform_roles.h"
#include "runtime/engine_singletons.h"
#include "runtime/engine_startup.h"
#include "runtime/error_state.h"
#include "runtime/numeric_convert.h"

Revovavi3D* g3D = nullptr;
ProjectOptions gProjectOptions;
int gCurrentFontSlot = 0;
MediaArchive* DataArchive = nullptr;
MediaArchive* MusicArchive = nullptr;

void __EndProgram() {
    if (gProjectOptions.debug) {
        std::printf("-End On Line\n%d\n%d\n%d\n%d\n", conv::ToInt(gErrorState.errorCode),
                    conv::ToInt(gErrorState.errorLine - 1), conv::ToInt(gErrorState.currentLine),
                    conv::ToInt(gErrorState.currentModule));
    }
    std::fflush(stdout);
    std::_Exit(0);
}

void OpenGLRevovavi::BindSpriteTexture(int, int, int) {}
void OpenGLRevovavi::SetViewport(int, int, int, int) {}
void OpenGLRevovavi::BlitSprite3D(int, float, float, float, float) {}
void OpenGLRevovavi::PrintText3D(int, const char*, float, float, float, float) {}

void Surface565::Release() {
    width = height = 0;
    keyUsed = 0;
}
void Surface565::CreateFromImage(const RgbaImage& image, std::uint32_t, ClipRect*) {
    width = image.width;
    height = image.height;
}
