// The desktop's part of the mesh records: what a mesh holds for drawing on
// OpenGL (its buffer objects, shading texture, per-draw copy, edges and face
// flags) goes when the mesh is emptied, and the vertex data goes when its
// render data are rebuilt (a rebuilt mesh may have other vertices, while its
// colours, and so its shading texture, stay).  The software renderer's batches
// do not exist here: a mesh records none.
#include <GL/gl.h>

#include "objects3d/mesh_object_x.h"
#include "objects3d/object_loading.h"
#include "platform/win32/gl/gl_extensions.h"

namespace {

void DiscardVertexData(MeshObject& mesh) {
    GLuint buffers[2] = {mesh.staticBuffer, mesh.streamBuffer};
    if ((buffers[0] || buffers[1]) && gGl.glDeleteBuffersARB) gGl.glDeleteBuffersARB(2, buffers);
    mesh.staticBuffer = mesh.streamBuffer = 0;
    mesh.workVertices.Release();
    mesh.edges.Release();
    mesh.faceFlags.Release();
}

}  // namespace

void MeshObject::ReturnBatches() {
    batchIds.count = 0;
    DiscardVertexData(*this);
    if (shadingTexture) {
        const GLuint name = shadingTexture;
        glDeleteTextures(1, &name);
    }
    shadingTexture = 0;
}

bool MeshObjectX::BatchesStale() const { return false; }
void MeshObjectX::RecordBatches() { DiscardVertexData(*this); }
std::int32_t FreeMeshBatchCount() { return 0; }

// Textures come with the drawing on OpenGL; until then a scene keeps none.
std::int32_t MakeSceneTexture(const RgbaImage&, std::uint32_t) { return -1; }
