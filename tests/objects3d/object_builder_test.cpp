// Building objects vertex by vertex: begin, vertices, end; quantising,
// the colour table and the normal modes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tests/objects3d/objects3d_test_support.h"

namespace {

using objects3dtest::Context3DTest;

class ObjectBuilder : public Context3DTest {
protected:
    MeshObjectX& Mesh(int slot) { return Ctx().Slot(slot)->meshes.items[0]; }
    MeshGroup& Frame(int slot) { return Mesh(slot).frames.items[0]; }
};

TEST_F(ObjectBuilder, AStripOfThreeVerticesIsOneTriangle) {
    BeginObject3D(3);
    EXPECT_EQ(buildSlot, 3);
    AddVertex3D(0, 0, 0, 0.0, 0.5, 0x0000FF);
    AddVertex3D(1, 0, 0, 1.0, 0.5, 0x00FF00);
    AddVertex3D(0, 1, 0, 0.0, 1.0, 0x0000FF);
    EndObject3D();
    EXPECT_EQ(buildSlot, -1);
    const ObjectSlot& slot = *Ctx().Slot(3);
    EXPECT_EQ(slot.loaded, 1);
    EXPECT_EQ(slot.scene, 0);
    ASSERT_EQ(slot.meshes.count, 1);
    const MeshObjectX& m = slot.meshes.items[0];
    ASSERT_EQ(m.frames.count, 1);
    EXPECT_EQ(m.frames.items[0].packed.count, 4);
    EXPECT_EQ(m.frames.items[0].buildVertices.count, 0);
    ASSERT_EQ(m.colourTable.count, 3);
    EXPECT_EQ(m.colourTable.items[0], kCodeStrip);
    EXPECT_EQ(m.colourTable.items[1], 0x0000FFu);
    EXPECT_EQ(m.colourTable.items[2], 0x00FF00u);
    const std::uint8_t colourIndices[4] = {0, 1, 2, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.frames.items[0].packed.items[i].colourIndex, colourIndices[i]);
    ASSERT_EQ(m.uList.count, 4);
    EXPECT_EQ(m.vList.count, 4);
    EXPECT_EQ(m.uList.items[2], 1.0f);
    EXPECT_EQ(m.vList.items[3], 1.0f);
    EXPECT_EQ(m.frames.items[0].renderVertices.count, 3);
    EXPECT_EQ(CountFaces3D(3), 1);
    EXPECT_EQ(m.realColour, 1);
    // Normal mode 2 ran: the render data was rebuilt after the normals.
    EXPECT_EQ(m.normalsReady, 1);
}

TEST_F(ObjectBuilder, TwoVerticesAreEnoughToFinaliseAndOneIsAnEmptyMesh) {
    BeginObject3D(1);
    AddVertex3D(0, 0, 0, 0, 0, 0xFF);
    AddVertex3D(1, 1, 1, 0, 0, 0xFF);
    EndObject3D();
    EXPECT_EQ(Frame(1).packed.count, 3);
    EXPECT_EQ(Frame(1).renderVertices.count, 0);
    EXPECT_EQ(CountFaces3D(1), 0);

    BeginObject3D(2);
    AddVertex3D(0, 0, 0, 0, 0, 0xFF);
    EndObject3D();
    EXPECT_EQ(Ctx().Slot(2)->loaded, 1);
    EXPECT_EQ(Ctx().Slot(2)->meshes.count, 1);
    EXPECT_EQ(Mesh(2).frames.count, 0);
    EXPECT_EQ(CountFaces3D(2), 0);
}

TEST_F(ObjectBuilder, QuantisesEachAxisOverItsRange) {
    BeginObject3D(0);
    AddVertex3D(5, -100, 0, 0, 0, 0xFF);
    AddVertex3D(5, 155, 510, 0, 0, 0xFF);
    AddVertex3D(5, 0, 255, 0, 0, 0xFF);
    EndObject3D();
    const MeshGroup& f = Frame(0);
    // All x equal: scale 1, offset -x; the x bytes are 0 and decode to x.
    EXPECT_EQ(f.scale[0], 1.0f);
    EXPECT_EQ(f.offset[0], -5.0f);
    EXPECT_EQ(f.scale[1], 1.0f);
    EXPECT_EQ(f.offset[1], 100.0f);
    EXPECT_EQ(f.scale[2], 2.0f);
    EXPECT_EQ(f.offset[2], 0.0f);
    const std::uint8_t ys[3] = {0, 255, 100}, zs[3] = {0, 255, 127};
    for (int i = 0; i < 3; ++i) {
        const PackedVertex& p = f.packed.items[i + 1];
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.y, ys[i]) << i;
        EXPECT_EQ(p.z, zs[i]) << i;
    }
    const BuildVertex& v = f.renderVertices.items[0];
    EXPECT_EQ(v.x, 5.0f);
    EXPECT_EQ(v.y, -100.0f);
}

TEST_F(ObjectBuilder, AWhiteVertexIsAVertexAtItsOwnPosition) {
    BeginObject3D(0);
    AddVertex3D(0, 0, 0, 0, 0, 0xFF);
    Ctx().AddVertex(255, 0, 0, 0, 0, kCodeWhite);  // beyond a float BASIC number's precision
    AddVertex3D(0, 255, 0, 0, 0, 0xFF);
    EndObject3D();
    const MeshGroup& f = Frame(0);
    EXPECT_EQ(f.packed.items[2].x, 255);
    ASSERT_EQ(f.renderVertices.count, 3);
    const BuildVertex& white = f.renderVertices.items[1];
    EXPECT_EQ(white.colour, kCodeWhite);
    EXPECT_EQ(white.x, 255.0f);
    EXPECT_EQ(white.r + white.g + white.b, 3.0f);
}

TEST_F(ObjectBuilder, ThreeHundredColoursKeepEveryIndexInsideTheTable) {
    BeginObject3D(0);
    for (int i = 0; i < 300; ++i) AddVertex3D(i, i % 2, 0, 0, 0, static_cast<double>(i * 0x010203 & 0xFFFFFF));
    NewStrip3D();  // a code first seen when the table is already full
    AddVertex3D(0, 0, 1, 0, 0, 0x010203);
    AddVertex3D(1, 0, 1, 0, 0, 0x020406);
    Ctx().AddVertex(0, 1, 1, 0, 0, kCodeWhite);
    EndObject3D();
    const MeshObjectX& m = Mesh(0);
    EXPECT_EQ(m.colourTable.count, 256);
    // The order of first appearance while the table has room.
    EXPECT_EQ(m.colourTable.items[0], kCodeStrip);
    EXPECT_EQ(m.colourTable.items[1], 0u);
    EXPECT_EQ(m.colourTable.items[2], 0x010203u);
    std::set<std::uint32_t> codes;
    for (int i = 0; i < m.colourTable.count; ++i)
        if (IsSpecialColour(m.colourTable.items[i])) codes.insert(m.colourTable.items[i]);
    EXPECT_EQ(codes, (std::set<std::uint32_t>{kCodeStrip, kCodeWhite}));
    const MeshGroup& f = m.frames.items[0];
    for (int i = 0; i < f.packed.count; ++i) ASSERT_LT(f.packed.items[i].colourIndex, 256);
    // A colour past the table takes the nearest colour's entry, never a code's.
    const std::uint32_t late = m.colourTable.items[f.packed.items[290].colourIndex];
    EXPECT_FALSE(IsSpecialColour(late));
    // The strip after the 300 vertices is still a strip of one triangle.
    EXPECT_EQ(m.colourTable.items[f.packed.items[301].colourIndex], kCodeStrip);
    EXPECT_EQ(f.renderVertices.count, 3 * 298 + 3);
}

class NormalModes : public ObjectBuilder {
protected:
    // A strip face (normal +z) and a list face (normal +x) meeting at the
    // edge (0,0,0)-(0,1,0).
    void BuildHinge(int slot, int mode) {
        SetNormalMode3D(mode);
        BeginObject3D(slot);
        AddVertex3D(0, 0, 0, 0, 0, 0xFF);
        AddVertex3D(0, 1, 0, 0, 0, 0xFF);
        AddVertex3D(1, 0, 0, 0, 0, 0xFF);
        Ctx().AddControlVertex(0);
        AddVertex3D(0, 0, 0, 0, 0, 0xFF);
        AddVertex3D(0, 0, 1, 0, 0, 0xFF);
        AddVertex3D(0, 1, 0, 0, 0, 0xFF);
        EndObject3D();
    }
    std::uint8_t NormalOf(int slot, int item) { return Frame(slot).packed.items[item].normalIndex; }
};

TEST_F(NormalModes, SharingByPositionSmoothsTheEdgeOfTwoPrimitives) {
    BuildHinge(0, 2);
    // Items 1 and 5 sit at (0,0,0), items 2 and 7 at (0,1,0).
    EXPECT_EQ(NormalOf(0, 1), NormalOf(0, 5));
    EXPECT_EQ(NormalOf(0, 2), NormalOf(0, 7));
    // Item 3 belongs to one face only; the shared corners take both faces.
    EXPECT_NE(NormalOf(0, 3), NormalOf(0, 1));
    EXPECT_EQ(Ctx().normalMode, 2);
}

TEST_F(NormalModes, PerItemNormalsKeepEachFacesOwn) {
    BuildHinge(0, 1);
    EXPECT_NE(NormalOf(0, 1), NormalOf(0, 5));
    // A single face: the normal (p2 - p1) x (p1 - p0).
    EXPECT_EQ(NormalOf(0, 1), NearestPackedNormal(0, 0, 1));
    EXPECT_EQ(NormalOf(0, 5), NearestPackedNormal(1, 0, 0));
    EXPECT_EQ(NormalOf(0, 3), NormalOf(0, 1));
}

TEST_F(NormalModes, ModeZeroKeepsTheNormalsAsBuilt) {
    BuildHinge(0, 0);
    // AddVertex sets no normal: zero maps to table entry 0.
    for (int i = 0; i < Frame(0).packed.count; ++i) EXPECT_EQ(NormalOf(0, i), 0);
    EXPECT_EQ(Mesh(0).normalsReady, 0);
}

TEST_F(NormalModes, StripTrianglesAlternateTheirWinding) {
    SetNormalMode3D(1);
    BeginObject3D(0);
    // A flat strip in the z = 0 plane: every triangle faces the same way.
    for (int i = 0; i < 6; ++i) AddVertex3D(i / 2, i % 2, 0, 0, 0, 0xFF);
    EndObject3D();
    const std::uint8_t first = NormalOf(0, 1);
    EXPECT_TRUE(first == NearestPackedNormal(0, 0, 1) || first == NearestPackedNormal(0, 0, -1));
    for (int i = 2; i <= 6; ++i) EXPECT_EQ(NormalOf(0, i), first) << i;
}

TEST_F(ObjectBuilder, TangentsComeFromTheTextureDirections) {
    BeginObject3D(0);
    Ctx().AddControlVertex(0);
    AddVertex3D(0, 0, 0, 0, 0, 0xFF);
    AddVertex3D(1, 0, 0, 1, 0, 0xFF);
    AddVertex3D(0, 1, 0, 0, -1, 0xFF);  // v is stored negated
    SetNormalMode3D(0);
    EndObject3D();
    Mesh(0).GenerateNormals(0, 0, 1);
    const PackedVertex& p = Frame(0).packed.items[2];
    EXPECT_EQ(p.tangentIndex, NearestPackedNormal(1, 0, 0));
    EXPECT_EQ(p.bitangentIndex, NearestPackedNormal(0, 1, 0));
    // Once computed they are not computed again.
    Frame(0).packed.items[0].tangentIndex = 7;
    Mesh(0).GenerateNormals(0, 0, 1);
    EXPECT_EQ(Frame(0).packed.items[0].tangentIndex, 7);
}

TEST_F(ObjectBuilder, VerticesWithoutABuildAreIgnored) {
    AddVertex3D(1, 2, 3, 0, 0, 0xFF);
    NewStrip3D();
    EndObject3D();
    for (int s = 0; s < 4096; ++s) ASSERT_EQ(Ctx().slots.items[s].meshes.count, 0);
}

TEST_F(ObjectBuilder, ALoadIntoTheSlotBeingBuiltEndsTheBuild) {
    BeginObject3D(9);
    AddVertex3D(0, 0, 0, 0, 0, 0xFF);
    Ctx().ResetSlot(9);  // what the object loader does first
    AddVertex3D(1, 0, 0, 0, 0, 0xFF);
    EndObject3D();
    EXPECT_EQ(Ctx().Slot(9)->meshes.count, 0);
    EXPECT_EQ(Ctx().Slot(9)->loaded, 0);
    // A slot whose mesh lost its frame no longer takes vertices either.
    BeginObject3D(10);
    Mesh(10).Clear(1);
    AddVertex3D(1, 0, 0, 0, 0, 0xFF);
    NewStrip3D();
    EndObject3D();
    EXPECT_EQ(Mesh(10).frames.count, 0);
}

TEST_F(ObjectBuilder, BeginningAnotherObjectLeavesTheFirstUnfinished) {
    BeginObject3D(1);
    AddVertex3D(0, 0, 0, 0, 0, 0xFF);
    BeginObject3D(2);
    EXPECT_EQ(buildSlot, 2);
    EndObject3D();
    EXPECT_EQ(Ctx().Slot(1)->loaded, 0);
    EXPECT_EQ(Ctx().Slot(2)->loaded, 1);
}

}  // namespace
