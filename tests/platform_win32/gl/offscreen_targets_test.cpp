// Off-screen targets: the sprite and framebuffer a target gets, selecting and
// leaving, the fallback in the screen corner, an incomplete framebuffer, and
// numbers and sizes outside what a target can be.
#include <gtest/gtest.h>

#include "platform/win32/gl/gl_extensions.h"
#include "platform/win32/gl/texture_upload.h"
#include "tests/platform_win32/gl/gl_test_support.h"

namespace {

using gltest::ScreenRgb;

class OffscreenTargets : public ::testing::Test {
protected:
    void SetUp() override {
        g = &desktoptest::Context();
        // HideFramebuffers clears entry points in gGl, so the whole table is saved here. TearDown
        // restores it before releasing the targets, so their framebuffers are deleted through the
        // real functions.
        saved = gGl;
        g->SetViewport(0, 0, 0, 0);
        ApplyBlendFactor(0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        g->ReleaseOffscreenTarget();
        gGl = saved;
        for (FramebufferTarget& t : g->targets) t.Release();
        g->ReleaseAllSprites();
    }
    void HideFramebuffers() {
        // With these two pointers gone, targets take the path without framebuffer objects.
        gGl.glGenFramebuffersEXT = nullptr;
        gGl.glBindFramebufferEXT = nullptr;
    }
    OpenGLRevovavi* g = nullptr;
    GlEntryPoints saved;
};

TEST_F(OffscreenTargets, CreationGivesTheSpriteAndTheFramebuffer) {
    ASSERT_TRUE(gGl.hasFramebufferObjects);
    g->CreateOffscreenTarget(0, 100, 100, 50);
    const SpriteInfo& r = *g->Info(100);
    EXPECT_EQ(r.width, 100);
    EXPECT_EQ(r.height, 50);
    // 100 × 50 rounds up to a 128 × 64 texture, and the target takes the texture's size rather
    // than the sprite's.
    EXPECT_EQ(r.texWidth, 128);
    EXPECT_EQ(r.texHeight, 64);
    EXPECT_NE(r.texture, 0u);
    const auto t = gltest::ReadTexture(r.texture);
    EXPECT_EQ(t.Rgba(127, 63), 0u);  // transparent black
    EXPECT_EQ(g->targets[0].width, 128);
    EXPECT_EQ(g->targets[0].height, 64);
    EXPECT_NE(g->targets[0].framebuffer, 0u);
    EXPECT_EQ(g->targets[0].sprite, 100);
    const int most = MaxTextureSize();
    struct Case {
        int w, h, width, height, texWidth, texHeight;
    } sizes[] = {{1, 1, 1, 1, 2, 2}, {0, -5, 1, 1, 2, 2}, {3, 64, 3, 64, 4, 64}, {INT32_MAX, 1, most, 1, most, 2}};
    for (const Case& c : sizes) {
        g->CreateOffscreenTarget(1, 101, c.w, c.h);
        const SpriteInfo& s = *g->Info(101);
        EXPECT_EQ(s.width, c.width) << c.w;
        EXPECT_EQ(s.height, c.height) << c.w;
        EXPECT_EQ(s.texWidth, c.texWidth) << c.w;
        EXPECT_EQ(s.texHeight, c.texHeight) << c.w;
    }
}

TEST_F(OffscreenTargets, DrawingLandsInTheSpriteAndTheScreenStays) {
    for (bool framebuffers : {true, false}) {
        if (!framebuffers) HideFramebuffers();
        glClear(GL_COLOR_BUFFER_BIT);
        // Without framebuffers, drawing goes to the screen corner, and the green fill must be back
        // there once the target is left.
        g->FillRect(0, 0, 200, 200, 0x00FF00);  // what the corner showed
        g->CreateOffscreenTarget(2, 30, 20, 10);
        g->SelectOffscreenTarget(2);
        EXPECT_EQ(g->currentTarget, 2);
        g->FillRect(0, 0, 20, 10, 0x0000FF);
        g->ReleaseOffscreenTarget();
        EXPECT_EQ(g->currentTarget, -1);
        EXPECT_EQ(ScreenRgb(5, 5), 0x00FF00u) << framebuffers;
        if (!framebuffers) {
            // The 20 × 10 target has a 32 × 16 texture, so x = 25 lies in the band between the
            // sprite and the texture edge.
            EXPECT_EQ(ScreenRgb(25, 5), 0u) << "the band up to the texture size is left black";
        }
        g->BlitSprite(30, 300, 300);
        EXPECT_EQ(ScreenRgb(305, 305), 0xFF0000u) << framebuffers;
    }
}

TEST_F(OffscreenTargets, SelectionRules) {
    g->CreateOffscreenTarget(2, 31, 16, 16);
    g->CreateOffscreenTarget(3, 32, 16, 16);
    g->SelectOffscreenTarget(2);
    g->FillRect(0, 0, 16, 16, 0xFFFFFF);
    g->SelectOffscreenTarget(3);  // leaves target 2 first
    EXPECT_EQ(g->currentTarget, 3);
    // Target 7 was never created, and 32 and 0xFFFFFFFF are outside the table, so none of them
    // change currentTarget.
    g->SelectOffscreenTarget(7);   // never created: nothing changes
    g->SelectOffscreenTarget(32);
    g->SelectOffscreenTarget(static_cast<std::uint32_t>(-1));
    EXPECT_EQ(g->currentTarget, 3);
    g->ReleaseOffscreenTarget();
    g->BlitSprite(31, 0, 0);
    EXPECT_EQ(ScreenRgb(8, 8), 0xFFFFFFu) << "target 2's drawing stays in its sprite";
    // Leaving without a target still gives the whole screen.
    g->SetViewport(10, 10, 50, 50);
    g->ReleaseOffscreenTarget();
    EXPECT_EQ(desktoptest::CurrentViewport(), (desktoptest::Viewport{0, 0, 800, 600}));
    // Target numbers 32 and 0xFFFFFFFF, and sprite numbers -1 and 65536, are all refused. Target 4
    // stays uncreated and sprite 33 keeps width 0.
    for (std::uint32_t n : {32u, 0xFFFFFFFFu}) g->CreateOffscreenTarget(n, 33, 8, 8);
    for (int s : {-1, 65536}) g->CreateOffscreenTarget(4, s, 8, 8);
    EXPECT_EQ(g->targets[4].created, 0);
    EXPECT_EQ(g->Info(33)->width, 0);
}

TEST_F(OffscreenTargets, AnIncompleteFramebufferFallsBack) {
    // A texture name without an image is an incomplete attachment.
    GLuint empty = 0;
    glGenTextures(1, &empty);
    glBindTexture(GL_TEXTURE_2D, empty);
    glBindTexture(GL_TEXTURE_2D, 0);
    FramebufferTarget t{};
    // On failure, Create returns 0 and leaves width and framebuffer at zero. Unbind then returns
    // 0, and the framebuffer binding is back at 0.
    EXPECT_EQ(t.Create(16, 16, empty), 0);
    EXPECT_EQ(t.width, 0);
    EXPECT_EQ(t.framebuffer, 0u);
    EXPECT_EQ(t.Unbind(), 0);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);
    glDeleteTextures(1, &empty);
}

TEST_F(OffscreenTargets, CreatingAndLeavingFreeTheMask) {
    g->CreateOffscreenTarget(5, 40, 8, 8);
    g->FetchSpriteAlpha(40);
    ASSERT_NE(g->masks[40], nullptr);
    g->SelectOffscreenTarget(5);
    g->FillRect(0, 0, 8, 8, 0xFFFFFF);
    g->ReleaseOffscreenTarget();
    // Ending the drawing into a target frees the sprite's fetched alpha mask, and creating the
    // target again frees it too.
    EXPECT_EQ(g->masks[40], nullptr);
    g->FetchSpriteAlpha(40);
    g->CreateOffscreenTarget(5, 40, 8, 8);
    EXPECT_EQ(g->masks[40], nullptr);
}

}  // namespace
