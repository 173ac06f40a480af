// What the tests of the desktop's 3D back end share: the 3D context bound to
// the headless graphics context, hand-made meshes, pixel reads and the GL
// state that every draw must leave behind.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "objects3d/revovavi3d.h"
#include "platform/win32/gl/gl_extensions.h"
#include "platform/win32/gl/render3d.h"
#include "runtime/engine_singletons.h"
#include "tests/platform_win32/desktop_test_support.h"

namespace render3dtest {

inline Revovavi3D& Context3D() {
    static Revovavi3D* context = [] {
        auto* c = new Revovavi3D(&desktoptest::Context());
        g3D = c;
        return c;
    }();
    return *context;
}

using Point = std::array<float, 3>;

// A mesh of frames of triangles (three points each) at whole coordinates
// 0..255, kept as packed items too (offset 0, scale 1) so that welding sees
// them; bounds computed; colours from the table (index per triangle mod its
// size), white when empty.
inline void FillMesh(MeshObjectX& mesh, const std::vector<std::vector<Point>>& frames,
                     const std::vector<std::uint32_t>& colours = {}) {
    mesh.Clear(1);
    for (std::uint32_t c : colours) mesh.colourTable.Append(c);
    mesh.frames.Reserve(static_cast<std::int32_t>(frames.size()));
    mesh.frames.count = static_cast<std::int32_t>(frames.size());
    for (std::size_t f = 0; f < frames.size(); ++f) {
        MeshGroup& g = mesh.frames.items[f];
        g.CopyFrom(MeshGroup{});
        for (int k = 0; k < 3; ++k) g.offset[k] = 0.0f, g.scale[k] = 1.0f;
        for (std::size_t i = 0; i < frames[f].size(); ++i) {
            const Point& p = frames[f][i];
            PackedVertex pv{};
            pv.x = static_cast<std::uint8_t>(p[0]);
            pv.y = static_cast<std::uint8_t>(p[1]);
            pv.z = static_cast<std::uint8_t>(p[2]);
            g.packed.Append(pv);
            BuildVertex v{};
            v.x = p[0], v.y = p[1], v.z = p[2];
            v.nz = 1.0f;
            const std::uint8_t index = colours.empty() ? 0 : static_cast<std::uint8_t>((i / 3) % colours.size());
            v.colourIndex = index;
            SetVertexColour(v, colours.empty() ? kCodeWhite : colours[index]);
            g.renderVertices.Append(v);
        }
    }
    mesh.realColour = colours.empty() ? 0 : 1;
    mesh.normalsReady = 1;
    mesh.ComputeBounds();
}

// RGB of one pixel, rows from the bottom as GL counts them.
inline std::array<int, 3> Pixel(int x, int y) {
    unsigned char p[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

// The state every draw and primitive leaves: white at the context's alpha,
// unit 0 active and both units modulating, no client array, no buffer bound.
inline void ExpectCleanDrawState(float alpha) {
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[1], 1.0f);
    EXPECT_FLOAT_EQ(colour[2], 1.0f);
    EXPECT_NEAR(colour[3], alpha, 1e-6);
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY})
        EXPECT_FALSE(glIsEnabled(array)) << std::hex << array;
    GLint buffer = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    EXPECT_EQ(buffer, 0);
    if (gGl.hasMultitexture) {
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ(active, GL_TEXTURE0);
        for (int unit = 1; unit >= 0; --unit) {
            gGl.glActiveTextureARB(GL_TEXTURE0 + unit);
            gGl.glClientActiveTextureARB(GL_TEXTURE0 + unit);
            GLint mode = 0;
            glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
            EXPECT_EQ(mode, GL_MODULATE) << "unit " << unit;
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << "unit " << unit;
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A camera at the origin looking down -z over the whole 800 x 600 screen.
inline Revovavi3D& FreshCamera(float fov = 60.0f) {
    Revovavi3D& c = Context3D();
    desktoptest::Context().SetViewport(0, 0, 0, 0);
    desktoptest::Context().alpha = 1.0f;
    c.SetupCamera(1.0f, 100.0f, fov);
    c.shadowLight = 0;
    c.lightMask = 0;
    for (int i = 0; i < 8; ++i) glDisable(GL_LIGHT0 + i);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    while (glGetError() != GL_NO_ERROR) {
    }
    return c;
}

}  // namespace render3dtest
