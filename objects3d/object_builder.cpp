// Building objects vertex by vertex (see revovavi3d.h).
//
// BeginObject empties the slot (keeping its memory) and starts one mesh with
// one frame whose first item is the control item of the mode; AddVertex and
// AddControlVertex append build vertices to that frame; EndObject quantises
// them (MeshObject::Finalise), computes normals as the context's normal mode
// asks (1 per item, 2 shared by position, else as built) and builds the render
// data and bounds.  Only one object is built at a time: beginning another one
// leaves the first unfinished, and emptying the slot being built (a load into
// it) ends the build.
#include "objects3d/revovavi3d.h"

std::int32_t buildSlot = -1;

namespace {

std::uint32_t ControlCodeOf(int mode) { return mode == 0 ? kCodeList : mode == 2 ? kCodeFan : kCodeStrip; }

}  // namespace

MeshGroup* Revovavi3D::BuildFrame() {
    ObjectSlot* s = Slot(buildSlot);
    if (!s || s->meshes.count < 1 || s->meshes.items[0].frames.count < 1) return nullptr;
    return &s->meshes.items[0].frames.items[0];
}

void Revovavi3D::BeginObject(int slot, int mode) {
    ObjectSlot* s = Slot(slot);
    if (!s) return;
    for (std::int32_t i = 0; i < s->meshes.count; ++i) s->meshes.items[i].Clear(0);
    s->meshes.count = 0;
    s->loaded = 0;
    s->scene = 0;
    s->FreeTextures();
    s->meshes.Reserve(1);
    buildSlot = slot;
    s->meshes.count = 1;
    MeshObjectX& mesh = s->meshes.items[0];
    mesh.frames.Reserve(1);
    mesh.frames.items[0].CopyFrom(MeshGroup{});
    mesh.frames.count = 1;
    AddControlVertex(mode);
}

void Revovavi3D::AddVertex(float x, float y, float z, float u, float v, std::uint32_t colour) {
    MeshGroup* frame = BuildFrame();
    if (!frame) return;
    BuildVertex b{};
    b.x = x, b.y = y, b.z = z;
    b.u = u, b.v = v;
    SetVertexColour(b, colour);
    frame->buildVertices.Append(b);
}

void Revovavi3D::AddControlVertex(int mode) {
    MeshGroup* frame = BuildFrame();
    if (!frame) return;
    BuildVertex b{};
    b.colour = ControlCodeOf(mode);
    b.r = b.g = b.b = 1.0f;
    frame->buildVertices.Append(b);
}

void Revovavi3D::EndObject() {
    ObjectSlot* s = Slot(buildSlot);
    if (!s) {
        buildSlot = -1;
        return;
    }
    s->loaded = 1;
    s->scene = 0;
    if (s->meshes.count >= 1) {
        MeshObjectX& mesh = s->meshes.items[0];
        if (mesh.frames.count == 0 || mesh.frames.items[0].buildVertices.count <= 2) {
            mesh.Clear(0);
        } else {
            mesh.Finalise();
            if (normalMode == 1) mesh.GenerateNormals(1, 0, 0);
            else if (normalMode == 2) mesh.GenerateNormals(1, 1, 0);
            mesh.BuildRenderData();
            mesh.ComputeBounds();
        }
    }
    buildSlot = -1;
}
