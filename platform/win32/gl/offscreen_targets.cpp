// OpenGLRevovavi on the desktop: off-screen targets.  The program can draw
// into a sprite: a target is a framebuffer object with the sprite's texture as
// its colour and a 24-bit depth buffer.  Without the framebuffer extension (or
// with a framebuffer the driver finds incomplete) a target borrows the top
// left corner of the back buffer instead, saving what was there in sprite
// 65503 and copying the corner back into the sprite when the target is left.
//
// Completeness is asked of the new framebuffer while it is bound with both
// attachments.  Selecting a target that was never created changes nothing, so
// the drawing never lands in a sprite the program did not offer.  Drawing into
// a sprite changes its picture, so creating and leaving a target free the
// sprite's collision mask.  A target's size is kept between 1 and the largest
// texture.
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win32/gl/gl_extensions.h"
#include "platform/win32/gl/opengl_revovavi.h"
#include "platform/win32/gl/texture_upload.h"

namespace {

// A blank (transparent black) texture of tw x th, uploaded in bands so that a
// large target needs no large block.
void UploadBlankTexture(std::uint32_t& name, int tw, int th) {
    if (name) glDeleteTextures(1, &name);
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const int band = std::max(1, std::min(th, (1 << 20) / tw));
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(tw) * band * 4, 0);
    for (int row = 0; row < th; row += band)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, tw, std::min(band, th - row), GL_RGBA, GL_UNSIGNED_BYTE,
                        zeros.data());
}

bool HaveFramebuffers() {
    return gGl.glGenFramebuffersEXT && gGl.glGenRenderbuffersEXT && gGl.glBindRenderbufferEXT &&
           gGl.glRenderbufferStorageEXT && gGl.glCheckFramebufferStatusEXT && gGl.glBindFramebufferEXT &&
           gGl.glFramebufferTexture2DEXT && gGl.glFramebufferRenderbufferEXT && gGl.glDeleteFramebuffersEXT &&
           gGl.glDeleteRenderbuffersEXT;
}

}  // namespace

void FramebufferTarget::Release() {
    if ((width != 0 || height != 0) && gGl.glDeleteFramebuffersEXT && gGl.glDeleteRenderbuffersEXT) {
        gGl.glDeleteFramebuffersEXT(1, &framebuffer);
        gGl.glDeleteRenderbuffersEXT(1, &depthBuffer);
    }
    framebuffer = depthBuffer = 0;
    width = height = sprite = 0;
    created = 0;
}

int FramebufferTarget::Create(int w, int h, std::uint32_t texture) {
    const std::int32_t keepSprite = sprite;
    const std::uint8_t keepCreated = created;
    if (width != 0 || height != 0) Release();
    sprite = keepSprite;
    created = keepCreated;
    if (!HaveFramebuffers()) return 0;
    gGl.glGenFramebuffersEXT(1, &framebuffer);
    gGl.glGenRenderbuffersEXT(1, &depthBuffer);
    gGl.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depthBuffer);
    gGl.glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, w, h);
    gGl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    gGl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    gGl.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depthBuffer);
    const GLenum status = gGl.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    gGl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    gGl.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE_EXT) {
        gGl.glDeleteFramebuffersEXT(1, &framebuffer);
        gGl.glDeleteRenderbuffersEXT(1, &depthBuffer);
        framebuffer = depthBuffer = 0;
        return 0;
    }
    width = w;
    height = h;
    return 1;
}

int FramebufferTarget::AttachTexture(std::uint32_t texture) {
    if (width == 0 || height == 0 || !HaveFramebuffers()) return 0;
    gGl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    gGl.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depthBuffer);
    gGl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    gGl.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depthBuffer);
    return 1;
}

int FramebufferTarget::Unbind() {
    if (width == 0 || height == 0 || !gGl.glBindFramebufferEXT || !gGl.glBindRenderbufferEXT) return 0;
    gGl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    gGl.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    return 1;
}

void OpenGLRevovavi::CreateOffscreenTarget(std::uint32_t n, int sprite, int w, int h) {
    SpriteInfo* r = Info(sprite);
    if (n >= static_cast<std::uint32_t>(kTargetCount) || !r || !glReady) return;
    // A target made anew while selected is left first: its framebuffer goes.
    if (currentTarget == static_cast<std::int32_t>(n)) ReleaseOffscreenTarget();
    const int most = std::max(2, MaxTextureSize());
    w = std::clamp(w, 1, most);
    h = std::clamp(h, 1, most);
    const int tw = PowerOfTwoSide(w, 2), th = PowerOfTwoSide(h, 2);
    ReleaseSprite(sprite);
    UploadBlankTexture(r->texture, tw, th);
    r->width = static_cast<std::int16_t>(std::min(w, 32767));
    r->height = static_cast<std::int16_t>(std::min(h, 32767));
    r->texWidth = static_cast<std::int16_t>(std::min(tw, 16384));
    r->texHeight = static_cast<std::int16_t>(std::min(th, 16384));
    FramebufferTarget& t = targets[n];
    t.sprite = sprite;
    t.created = 1;
    t.Create(tw, th, r->texture);
}

namespace {

// Leaving a target: its sprite holds the drawing (see the file's note).
void LeaveTarget(OpenGLRevovavi& g) {
    FramebufferTarget& t = g.targets[g.currentTarget];
    const int s = t.sprite;
    SpriteInfo* r = g.Info(s);
    if (t.Unbind()) {
        if (r) {
            delete[] g.masks[s];
            g.masks[s] = nullptr;
        }
        return;
    }
    if (r) {
        g.CaptureSprite(s, 0, 0, r->width, r->height);
        // The corner is blacked out up to the texture's size, which may reach
        // past the target's viewport.
        g.SetViewport(0, 0, 0, 0);
        g.FillRect(0, 0, r->texWidth, r->texHeight, 0);
    }
    g.BlitSprite(OpenGLRevovavi::kTargetSaveSprite, 0, 0);
}

}  // namespace

void OpenGLRevovavi::ReleaseOffscreenTarget() {
    if (currentTarget >= 0 && currentTarget < kTargetCount) LeaveTarget(*this);
    currentTarget = -1;
    SetViewport(0, 0, 0, 0);
}

void OpenGLRevovavi::SelectOffscreenTarget(std::uint32_t n) {
    if (n >= static_cast<std::uint32_t>(kTargetCount) || !targets[n].created) return;
    if (currentTarget >= 0) ReleaseOffscreenTarget();
    currentTarget = static_cast<std::int32_t>(n);
    FramebufferTarget& t = targets[n];
    const SpriteInfo* r = Info(t.sprite);
    if (!r) return;
    const int w = r->width, h = r->height;
    if (t.AttachTexture(r->texture)) {
        SetViewport(0, 0, w, h);
        glViewport(0, 0, w, h);
        return;
    }
    SetViewport(0, 0, w, h);
    CaptureSprite(kTargetSaveSprite, 0, 0, w, h);
    FillRect(0, 0, static_cast<float>(w), static_cast<float>(h), spriteKey);
    BlitSprite(t.sprite, 0, 0);
}
