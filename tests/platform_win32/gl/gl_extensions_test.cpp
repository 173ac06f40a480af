// The extension-name test and the entry points looked up per group: a group
// only under its own whole-word extension, and only with every entry found.
#include "platform/win32/gl/gl_extensions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/platform_win32/desktop_test_support.h"

namespace {

// Each case gives the answer expected from IsExtensionInList. A name counts only as a whole word
// between spaces or the list's ends, so a longer name that starts or ends with it, a prefix of it,
// an empty or null list or name, and a tab as separator all answer 0. A double space or a trailing
// space still matches.
TEST(GlExtensions, WholeWordsOfTheList) {
    struct Case {
        const char* list;
        const char* name;
        int found;
    };
    const Case cases[] = {
        {"WGL_ARB_multisample", "WGL_ARB_multisample", 1},
        {"WGL_ARB_multisample WGL_EXT_x", "WGL_ARB_multisample", 1},
        {"WGL_EXT_x WGL_ARB_multisample", "WGL_ARB_multisample", 1},
        {"WGL_EXT_x WGL_ARB_multisample ", "WGL_ARB_multisample", 1},
        {"WGL_ARB_multisample_extra", "WGL_ARB_multisample", 0},
        {"XWGL_ARB_multisample", "WGL_ARB_multisample", 0},
        {"GL_ARB_multitexture_x GL_ARB_multitexture", "GL_ARB_multitexture", 1},
        {"GL_EXT_a  GL_EXT_b", "GL_EXT_b", 1},
        {"GL_EXT_a", "GL_EXT", 0},
        {"GL_EXT_a", "", 0},
        {"", "GL_EXT_a", 0},
        {nullptr, "GL_EXT_a", 0},
        {"GL_EXT_a", nullptr, 0},
        {"GL_EXT_a\tGL_EXT_b", "GL_EXT_b", 0},
    };
    // A null list or name is printed as "(null)", because streaming a null char pointer is
    // undefined.
    for (const Case& c : cases)
        EXPECT_EQ(IsExtensionInList(c.list, c.name), c.found) << (c.list ? c.list : "(null)") << " / "
                                                               << (c.name ? c.name : "(null)");
}

// Every name the fake lookup is asked for, so a test can see which groups were looked up at all.
std::set<std::string> g_asked;
// The one entry point the fake lookup reports as absent, or null to let every lookup succeed.
const char* g_missing = nullptr;
// Records the name, then returns the address of a local static, which is never null, unless the
// name equals g_missing.
void* FakeLookup(const char* name) {
    g_asked.insert(name);
    static int anything;
    return g_missing && std::strcmp(name, g_missing) == 0 ? nullptr : &anything;
}

TEST(GlExtensions, GroupsAreLookedUpUnderTheirOwnExtensionAndOnlyWhole) {
    // gGl is global state that every test in the process shares, so it is saved here and restored
    // at the end.
    const GlEntryPoints saved = gGl;
    g_asked.clear();
    g_missing = nullptr;
    // The names that once decided the groups by a plain substring are not theirs.
    LoadGlEntryPoints("GL_ARB_multitexture_pending GL_ARB_fragment_program", &FakeLookup);
    LoadFramebufferEntryPoints("GL_EXT_framebuffer_object_extra", &FakeLookup);
    // No name was asked for, so a group's extension is checked as a whole word before any of its
    // entries is looked up.
    EXPECT_TRUE(g_asked.empty());
    EXPECT_FALSE(gGl.hasMultitexture || gGl.hasBufferObjects || gGl.hasShaderObjects || gGl.hasFramebufferObjects);
    EXPECT_EQ(gGl.glActiveTextureARB, nullptr);

    // With one buffer-object entry missing, only that group must fail; multitexture and shader
    // objects in the same list still load.
    g_missing = "glMapBufferARB";
    LoadGlEntryPoints("GL_ARB_multitexture GL_ARB_vertex_buffer_object GL_ARB_shader_objects", &FakeLookup);
    EXPECT_TRUE(gGl.hasMultitexture);
    EXPECT_NE(gGl.glActiveTextureARB, nullptr);
    EXPECT_FALSE(gGl.hasBufferObjects) << "one entry missing";
    EXPECT_EQ(gGl.glGenBuffersARB, nullptr) << "the whole group stays null";
    EXPECT_TRUE(gGl.hasShaderObjects);
    // The missing name was asked for, so the group was tried and then refused rather than skipped.
    EXPECT_TRUE(g_asked.count("glMapBufferARB"));

    g_missing = nullptr;
    LoadFramebufferEntryPoints("GL_EXT_framebuffer_object", &FakeLookup);
    EXPECT_TRUE(gGl.hasFramebufferObjects);
    EXPECT_NE(gGl.glFramebufferRenderbufferEXT, nullptr);
    // A null list clears multitexture and nulls its pointer again, so a reload keeps nothing from
    // an earlier load.
    LoadGlEntryPoints(nullptr, &FakeLookup);
    EXPECT_FALSE(gGl.hasMultitexture);
    EXPECT_EQ(gGl.glActiveTextureARB, nullptr);
    gGl = saved;
}

// hasShaders needs shader objects and both shader names as whole words. hasStencilWrap needs its
// whole-word name or a version string that starts with a number of at least 1.4. So "10.0" counts
// as ten, "1.3 Mesa" is too low, and "Mesa 1.9" does not start with a number.
TEST(GlExtensions, ShadersNeedBothKindsAndStencilWrapTheNameOrTheVersion) {
    const GlEntryPoints saved = gGl;
    g_missing = nullptr;
    struct Case {
        const char* extensions;
        const char* version;
        bool shaders, wrap;
    };
    const Case cases[] = {
        {"GL_ARB_shader_objects GL_ARB_vertex_shader GL_ARB_fragment_shader", "1.3", true, false},
        {"GL_ARB_shader_objects GL_ARB_fragment_shader", nullptr, false, false},
        {"GL_ARB_shader_objects GL_ARB_vertex_shader_x GL_ARB_fragment_shader", nullptr, false, false},
        {"GL_ARB_vertex_shader GL_ARB_fragment_shader", nullptr, false, false},
        {"GL_EXT_stencil_wrap", "1.1", false, true},
        {"GL_EXT_stencil_wrapper", "1.3 Mesa", false, false},
        {"", "1.4", false, true},
        {"", "4.5 (Compatibility Profile) Mesa 22.3.6", false, true},
        {"", "10.0", false, true},
        {"", "Mesa 1.9", false, false},
        {nullptr, nullptr, false, false},
    };
    for (const Case& k : cases) {
        // The third argument is the version string, which may be null.
        LoadGlEntryPoints(k.extensions, &FakeLookup, k.version);
        EXPECT_EQ(gGl.hasShaders, k.shaders) << (k.extensions ? k.extensions : "(none)");
        EXPECT_EQ(gGl.hasStencilWrap, k.wrap) << (k.extensions ? k.extensions : "(none)") << " "
                                              << (k.version ? k.version : "(none)");
    }
    gGl = saved;
}

TEST(GlExtensions, TheRealDriverHasWhatTheRendererUses) {
    // Opens the shared window and context on first use; glGetString needs a current context.
    desktoptest::Context();
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_NE(renderer, nullptr);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    // The 2D and 3D code in these tests uses fixed-function state such as glMatrixMode, which only
    // a compatibility profile keeps.
    EXPECT_NE(std::strstr(version, "Compatibility"), nullptr) << version;
    // Unless the environment hides them from the driver.
    if (!std::getenv("MESA_EXTENSION_OVERRIDE")) {
        EXPECT_EQ(HasGlExtension("GL_ARB_multitexture"), 1);
        EXPECT_TRUE(gGl.hasMultitexture);
        EXPECT_TRUE(gGl.hasBufferObjects);
        EXPECT_TRUE(gGl.hasShaderObjects);
        EXPECT_TRUE(gGl.hasFramebufferObjects);
        EXPECT_TRUE(gGl.hasShaders);
        EXPECT_TRUE(gGl.hasStencilWrap);
    }
    EXPECT_EQ(HasGlExtension("GL_NO_such_extension"), 0);
    // A prefix of a real extension name must not match.
    EXPECT_EQ(HasGlExtension("GL_ARB_multitex"), 0);
}

}  // namespace
