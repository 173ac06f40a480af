// Shadow volumes: edge adjacency (against the plain search of every later
// triangle), welding split vertices, lit faces and silhouettes, and what the
// volumes draw.
#include <random>
#include <vector>

#include "tests/platform_win32/gl/render3d_test_support.h"

namespace {

using render3dtest::FillMesh;
using render3dtest::FreshCamera;
using render3dtest::Point;

// The plain search: for each triangle and each edge still without a
// neighbour, every edge of every later triangle; the last match wins and
// every match points back.
std::vector<std::int32_t> QuadraticNeighbours(const std::vector<std::int32_t>& ids) {
    const std::int32_t n = static_cast<std::int32_t>(ids.size() / 3);
    std::vector<std::int32_t> neighbour(static_cast<std::size_t>(3 * n), -1);
    auto id = [&](std::int32_t t, int c) { return ids[static_cast<std::size_t>(3 * t + c)]; };
    for (std::int32_t l = 0; l + 1 < n; ++l)
        for (int e = 0; e < 3; ++e) {
            if (neighbour[static_cast<std::size_t>(3 * l + e)] != -1) continue;
            const std::int32_t a = id(l, e), b = id(l, (e + 1) % 3);
            for (std::int32_t m = l + 1; m < n; ++m)
                for (int f = 0; f < 3; ++f) {
                    const std::int32_t c = id(m, f), d = id(m, (f + 1) % 3);
                    if ((a == c && b == d) || (a == d && b == c)) {
                        neighbour[static_cast<std::size_t>(3 * l + e)] = m;
                        neighbour[static_cast<std::size_t>(3 * m + f)] = l;
                    }
                }
        }
    return neighbour;
}

std::vector<std::int32_t> HashedNeighbours(const std::vector<std::int32_t>& ids) {
    const std::int32_t n = static_cast<std::int32_t>(ids.size() / 3);
    std::vector<ShadowEdge> edges(static_cast<std::size_t>(3 * n));
    render3d::LinkEdges(ids, n, edges.data());
    std::vector<std::int32_t> out;
    for (const ShadowEdge& e : edges) out.push_back(e.neighbour);
    return out;
}

TEST(ShadowEdges, AdjacencyOfSmallMeshes) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> ids;
        std::vector<std::int32_t> neighbours;
    };
    const Case cases[] = {
        {"one triangle", {0, 1, 2}, {-1, -1, -1}},
        {"two sharing an edge", {0, 1, 2, 2, 1, 3}, {-1, 1, -1, 0, -1, -1}},
        // Three triangles on one edge: the first takes the last, both point back.
        {"non-manifold fan", {0, 1, 2, 1, 0, 3, 0, 1, 4}, {2, -1, -1, 0, -1, -1, 0, -1, -1}},
        {"degenerate", {0, 0, 1, 1, 0, 2}, {-1, 1, 1, 0, -1, -1}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(HashedNeighbours(k.ids), k.neighbours) << k.name;
        EXPECT_EQ(QuadraticNeighbours(k.ids), k.neighbours) << k.name;
    }
}

TEST(ShadowEdges, AClosedBoxHasEveryEdgePaired) {
    // Six faces of two triangles each, built from split vertices (each face
    // its own corners), welded by position.
    const Point corner[8] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 2}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}};
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    std::vector<Point> triangles;
    for (const auto& f : faces)
        for (int i : {0, 1, 2, 0, 2, 3}) triangles.push_back(corner[f[i]]);
    MeshObjectX mesh;
    FillMesh(mesh, {triangles});
    Revovavi3D& c = render3dtest::Context3D();
    c.PrepareShadowEdges(mesh);
    ASSERT_EQ(mesh.edges.count, 36);
    for (std::int32_t i = 0; i < mesh.edges.count; ++i) {
        const std::int32_t m = mesh.edges.items[i].neighbour;
        ASSERT_GE(m, 0) << i;
        bool back = false;
        for (int f = 0; f < 3; ++f) back = back || mesh.edges.items[3 * m + f].neighbour == i / 3;
        EXPECT_TRUE(back) << i;
    }
    // The faces' normals point into the box: from far out on -x every face
    // but the -x one counts as lit, and the four edges around that face are
    // the silhouette.
    const float light[3] = {-100, 1, 1};
    c.MarkLitFaces(mesh, mesh.frames.items[0].renderVertices.items, light);
    int lit = 0, silhouette = 0;
    for (std::int32_t t = 0; t < 12; ++t) lit += mesh.faceFlags.items[t];
    for (std::int32_t i = 0; i < 36; ++i) silhouette += mesh.edges.items[i].silhouette;
    EXPECT_EQ(lit, 10);
    EXPECT_EQ(silhouette, 4);
    // A second preparation keeps what is there.
    mesh.edges.items[0].neighbour = 99;
    c.PrepareShadowEdges(mesh);
    EXPECT_EQ(mesh.edges.items[0].neighbour, 99);
}

TEST(ShadowEdges, HashedEqualsQuadraticOnRandomMeshes) {
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        const int triangles = 1 + static_cast<int>(random() % 60);
        const int points = 2 + static_cast<int>(random() % 12);
        std::vector<std::int32_t> ids;
        for (int i = 0; i < 3 * triangles; ++i) ids.push_back(static_cast<std::int32_t>(random() % points) - (random() % 9 == 0));
        ASSERT_EQ(HashedNeighbours(ids), QuadraticNeighbours(ids)) << round;
    }
}

TEST(ShadowEdges, WeldingFindsTheFirstPackedVertexWithinTolerance) {
    MeshObjectX mesh;
    FillMesh(mesh, {{{1, 1, 1}, {2, 1, 1}, {1, 2, 1}, {2, 1, 1}, {1, 1, 1}, {2, 2, 1}}});
    MeshGroup& frame = mesh.frames.items[0];
    frame.renderVertices.items[5].x = std::nanf("");
    frame.renderVertices.items[2].y = 2.000005f;
    frame.renderVertices.items[1].x = 2.00002f;
    std::vector<std::int32_t> ids;
    render3d::WeldedPositionIds(frame, ids);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{0, -1, 2, 1, 0, -1}));
}

TEST(ShadowFaces, LitFlagsAndSilhouettes) {
    // Two triangles in the z = 0 plane sharing an edge; N = (A - B) x (C - B).
    const std::vector<Point> quad = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    MeshObjectX mesh;
    FillMesh(mesh, {quad});
    Revovavi3D& c = render3dtest::Context3D();
    c.PrepareShadowEdges(mesh);
    struct Case {
        float light[3];
        int lit0, lit1, silhouettes;
    };
    const Case cases[] = {
        {{0.2f, 0.2f, -5}, 1, 1, 4},  // both lit: the shared edge is inside
        {{0.2f, 0.2f, 5}, 0, 0, 0},
        {{7, 7, 0}, 0, 0, 0},         // in the plane: perpendicular is not lit
    };
    for (const Case& k : cases) {
        c.MarkLitFaces(mesh, mesh.frames.items[0].renderVertices.items, k.light);
        EXPECT_EQ(mesh.faceFlags.items[0], k.lit0);
        EXPECT_EQ(mesh.faceFlags.items[1], k.lit1);
        int silhouettes = 0;
        for (int i = 0; i < 6; ++i) silhouettes += mesh.edges.items[i].silhouette;
        EXPECT_EQ(silhouettes, k.silhouettes) << k.light[2];
    }
    // The test is taken from the triangle's corner, not from the origin.
    const std::vector<Point> far = {{10, 10, 10}, {11, 10, 10}, {10, 11, 10}};
    MeshObjectX single;
    FillMesh(single, {far});
    c.PrepareShadowEdges(single);
    const float between[3] = {0, 0, 5};
    c.MarkLitFaces(single, single.frames.items[0].renderVertices.items, between);
    EXPECT_EQ(single.faceFlags.items[0], 1) << "(light - corner) . N > 0, where light . N alone is not";
    int silhouettes = 0;
    for (int i = 0; i < 3; ++i) silhouettes += single.edges.items[i].silhouette;
    EXPECT_EQ(silhouettes, 3);
}

TEST(ShadowVolumes, ACasterLeavesTheColourBufferAndCountsOnlyInAPass) {
    OpenGLRevovavi& g = desktoptest::Context();
    Revovavi3D& c = FreshCamera();
    c.SetLookAt(0, 0, 10, 0, 0, 0);
    ObjectSlot* slot = c.Slot(40);
    c.ResetSlot(40);
    slot->meshes.Reserve(1);
    slot->meshes.count = 1;
    // Lit from the eye's side: the volume runs away from the eye.
    FillMesh(slot->meshes.items[0], {{{0, 0, 0}, {0, 2, 0}, {2, 0, 0}}});
    slot->loaded = 1;
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const auto before = render3dtest::Pixel(405, 305);
    // The effect light of shadows without a pass running: nothing at all.
    c.shadowLight = 1;
    c.shadowLightKind = Revovavi3D::kShadowLight;
    c.shadowLightPos[2] = 20;
    c.DrawObject(40, 0, 0, 0, 0);
    GLubyte stencil = 9;
    glReadPixels(405, 305, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    EXPECT_EQ(stencil, 0);
    // In a pass: the volume counts, the colour stays.
    c.SetLight(-3, 0xFFFFFF, 0, 0, 20, 0, 0, 0, 1, 0);
    ASSERT_EQ(c.shadowPass, 1);
    c.DrawObject(40, 0, 0, 0, 0);
    glReadPixels(405, 305, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    EXPECT_NE(stencil, 0) << "the eye sits in front of the caster: its cap is counted";
    EXPECT_EQ(render3dtest::Pixel(405, 305), before);
    render3dtest::ExpectCleanDrawState(g.alpha);
    c.SetLight(-3, 0xFFFFFF, 0, 0, 20, 0, 0, 0, 0, 0);
    EXPECT_EQ(c.shadowPass, 0);
    glReadPixels(405, 305, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    EXPECT_EQ(stencil, 0) << "cleared when the pass ends";
    c.ResetSlot(40);
}

}  // namespace
