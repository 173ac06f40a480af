// The desktop's part of the mesh records: what a mesh holds for drawing on
// OpenGL (its buffer objects, shading texture, per-draw copy, edges and face
// flags) goes when the mesh is emptied, and the vertex data goes when its
// render data are rebuilt (a rebuilt mesh may have other vertices, while its
// colours, and so its shading texture, stay).  The software renderer's batches
// do not exist here: a mesh records none.  A scene's pictures become textures
// here too, and are deleted when their slot is emptied or built or loaded
// again.
#include <GL/gl.h>

#include "objects3d/mesh_object_x.h"
#include "objects3d/object_loading.h"
#include "platform/win32/gl/gl_extensions.h"
#include "platform/win32/gl/texture_upload.h"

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

// A scene's picture (already keyed by its reader) as a texture of its own:
// linear filtering with the edge colour fill, no mipmaps, no normal map.
std::int32_t MakeSceneTexture(const RgbaImage& image, std::uint32_t) {
    std::uint32_t name = 0;
    if (!UploadTexture(image, 0, 0, 0, 0, &name, nullptr, false, false)) return -1;
    return static_cast<std::int32_t>(name);
}

void FreeSceneTexture(std::int32_t texture) {
    if (texture <= 0) return;
    const GLuint name = static_cast<GLuint>(texture);
    glDeleteTextures(1, &name);
}
