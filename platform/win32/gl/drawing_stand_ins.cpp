// OpenGLRevovavi on the desktop: the members not drawn on OpenGL yet.
#include <GL/gl.h>

#include "platform/win32/gl/opengl_revovavi.h"

// Only forgets the selected target, with -1 meaning none; PresentFrame calls this before every
// swap.
void OpenGLRevovavi::ReleaseOffscreenTarget() { currentTarget = -1; }
// The members from here on draw and select nothing, and both saves write no file and return 0.
void OpenGLRevovavi::BlitSprite3D(int, float, float, float, float) {}
void OpenGLRevovavi::PrintText(int, const char*, float, float, float) {}
void OpenGLRevovavi::PrintText3D(int, const char*, float, float, float, float) {}
void OpenGLRevovavi::CreateOffscreenTarget(std::uint32_t, int, int, int) {}
void OpenGLRevovavi::SelectOffscreenTarget(std::uint32_t) {}
int OpenGLRevovavi::SaveScreenImage(const char*) { return 0; }
int OpenGLRevovavi::SaveSpriteImage(int, const char*) { return 0; }
