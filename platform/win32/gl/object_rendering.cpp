// Objects on OpenGL: the meshes of an object slot drawn as interleaved vertex
// arrays (BuildVertex records, 88 bytes apart), in buffer objects where the
// driver has them (see render3d.h).
//
// A draw picks two animation frames and a weight, culls the mesh by its
// bounding sphere against the camera's frustum, and draws either frame 0 as
// it is from a buffer filled once, or a per-draw copy (blended frames, texture
// offsets, effect-light terms) through a buffer filled each time.  The effect
// light adds DOT3 bump mapping (the light direction in tangent space as the
// vertex colour, combined with a normal map on unit 0), cel shading (a ramp
// texture of the mesh's colours on unit 1, looked up by the light's angle, and
// a black outline drawn from the mesh pushed out along its normals with the
// faces turned) or, for shadows, the mesh's shadow volume instead of the mesh.
//
// A draw leaves behind: white at the context's alpha, both texture units
// modulating with unit 0 active, the textures and enables as they were, no
// client array on and no buffer bound.
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "objects3d/revovavi3d.h"
#include "platform/win32/gl/gl_extensions.h"
#include "platform/win32/gl/opengl_revovavi.h"
#include "platform/win32/gl/render3d.h"
#include "runtime/numeric_convert.h"

namespace {

// Every array pointer below uses this stride, so the vertex, normal, texture coordinate and colour
// arrays all read their fields from the same interleaved records.
constexpr GLsizei kStride = sizeof(BuildVertex);
static_assert(sizeof(BuildVertex) == 88, "the render vertex is handed to OpenGL as 88-byte records");
// The pointer calls below add these offsets to the array base, so a change to BuildVertex's layout
// stops the build instead of making OpenGL read the wrong fields.
static_assert(offsetof(BuildVertex, nx) == 12 && offsetof(BuildVertex, u) == 24 && offsetof(BuildVertex, lr) == 32 &&
                  offsetof(BuildVertex, tx) == 44 && offsetof(BuildVertex, bx) == 56 &&
                  offsetof(BuildVertex, colour) == 68 && offsetof(BuildVertex, colourIndex) == 72 &&
                  offsetof(BuildVertex, r) == 76,
              "array offsets of the render vertex");

// The ramp used when none has been set: 16 brightness steps, a dark band, a wide middle band and a
// bright half. ShadingWidth(16) gives 64 texels, so column j shows step j*16/64 and each step
// covers 4 texels.
const std::uint8_t kDefaultRamp[16] = {100, 160, 160, 160, 160, 160, 160, 207, 255, 255, 255, 255, 255, 255, 255, 255};

// Tests only the upper-left 3x3 part (rotation and scale) and ignores translation, so a level that
// only moves the object skips the scale arithmetic.
bool IsIdentity3x3(const float (&m)[16]) {
    return m[0] == 1.0f && m[1] == 0.0f && m[2] == 0.0f && m[4] == 0.0f && m[5] == 1.0f && m[6] == 0.0f &&
           m[8] == 0.0f && m[9] == 0.0f && m[10] == 1.0f;
}

// In OpenGL's column-major matrix, column c's first three entries are the image of axis c, so
// their length is the scale along that axis.
float ColumnLength(const float (&m)[16], int c) {
    return std::sqrt(m[4 * c] * m[4 * c] + m[4 * c + 1] * m[4 * c + 1] + m[4 * c + 2] * m[4 * c + 2]);
}

// The light (or the eye) in the object's space: by the inverse of the level's
// matrix, or by its rigid inverse when it has none.
void ToObjectSpace(const Matrix4f& level, const float (&world)[3], float (&out)[3]) {
    float inverse[16];
    if (render3d::InvertMatrix(level.m, inverse)) {
        render3d::TransformPoint(inverse, world, out);
        return;
    }
    Matrix4f rigid = level;
    rigid.InvertRigid();
    render3d::TransformPoint(rigid.m, world, out);
}

// Vectors with a squared length of 1e-7 or less stay as they are, so a light sitting on a vertex
// divides by nothing near zero; a NaN length also fails the test and leaves the vector unchanged.
void NormaliseIfLong(float (&v)[3]) {
    const float squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (!(static_cast<double>(squared) > 1e-7)) return;
    const float length = std::sqrt(squared);
    for (float& c : v) c /= length;
}

// Sets the server-side unit (binding, enables, environment) and the client-side unit (texture
// coordinate array) together. Without multitexture it does nothing, so all texture calls go to
// unit 0.
void ActiveUnit(int unit) {
    if (!gGl.hasMultitexture) return;
    gGl.glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    gGl.glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
}

// With a buffer object bound the base is null, and base plus offset becomes a byte offset into
// that buffer instead of an address.
void TexCoords(const char* base, std::size_t offset) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, kStride, base + offset);
}

void Texture(GLuint name) {
    glBindTexture(GL_TEXTURE_2D, name);
    glEnable(GL_TEXTURE_2D);
}

}  // namespace

// ---- frame choice and the shading texture's arithmetic --------------------------

render3d::FrameChoice render3d::ChooseFrames(std::int32_t frameCount, std::int32_t a, std::int32_t b, float factor,
                                             int interpolate) {
    // The result blends as W + (V - W) * weight, so weight 1 shows V and 0 shows W. Example with
    // interpolation, a=2, b=6, factor 0.3: p=3.2, i=3 when ToInt truncates, giving {3, 4, 0.8},
    // and 4 + (3-4)*0.8 = 3.2. A factor outside 0..1 keeps its fraction: 1.25 and -0.25 both
    // become 0.25.
    FrameChoice choice{a, a, 0.0f};
    if (interpolate) {
        double k = std::isfinite(factor) ? factor : 0.0;
        if (k > 1.0 || k < 0.0) k = std::fabs(std::fmod(k, 1.0));
        const double p = a + (static_cast<double>(b) - a) * k;
        const std::int32_t i = conv::ToInt(p);
        // Keeps i + 1 from overflowing when p reaches INT32_MAX.
        const std::int32_t next = i < INT32_MAX ? i + 1 : i;
        if (a < b) {
            choice = {i, next, static_cast<float>(1.0 - (p - i))};
        } else if (a > b) {
            choice = {next, i, static_cast<float>(p - i)};
        } else {
            choice = {a, b, 0.0f};
        }
    } else {
        // Without interpolation V is b, W is a and the factor is used as the weight without
        // clamping.
        choice = {b, a, std::isfinite(factor) ? factor : 0.0f};
    }
    // std::clamp needs its lower bound not above its upper one, so a frame count of 0 still gives
    // the range 0..0.
    const std::int32_t last = std::max(frameCount - 1, 0);
    choice.v = std::clamp(choice.v, 0, last);
    choice.w = std::clamp(choice.w, 0, last);
    if (!std::isfinite(choice.weight)) choice.weight = 0.0f;
    // Frame numbers below 0 truncate toward 0 and would push the weight past
    // 1: a draw never goes beyond its two frames.
    if (interpolate) choice.weight = std::clamp(choice.weight, 0.0f, 1.0f);
    // Weight 0 shows frame W: draw it as the chosen frame.
    if (choice.weight == 0.0f) choice.v = choice.w;
    return choice;
}

// One ramp per process, shared by every mesh: SetShadeRamp replaces it and BuildShadingTexture
// fills in the default when it is empty.
GrowArray<std::uint8_t>& render3d::ShadingRamp() {
    static GrowArray<std::uint8_t> ramp;
    return ramp;
}

// Returns the next power of two that holds all colours, at least 1: 5 colours give 8 rows, 0 give
// 1. Once doubling passes 32767 the colour count itself is returned, e.g. 70000 for 70000 colours.
std::int32_t render3d::ShadingRows(std::int32_t colours) {
    std::int32_t rows = 1;
    while (rows < colours) {
        if (rows > 32767) return colours;
        rows *= 2;
    }
    return rows;
}

// Four texels per ramp step, as a power of two from 64 to 512: up to 16 steps keep 64, 20 steps
// (80 wanted) give 128, and 200 steps (800 wanted) stop at 512.
std::int32_t render3d::ShadingWidth(std::int32_t rampLength) {
    std::int32_t width = 64;
    const std::int64_t wanted = 4 * static_cast<std::int64_t>(rampLength);
    if (wanted >= 68)
        while (width < wanted && width < 512) width *= 2;
    return width;
}

// Row i is colour i scaled by each ramp step. Rows past the colour table repeat colour 0, or white
// when there are none. Special colours give plain grey steps. The low byte goes to the first texel
// byte, which the RGBA upload reads as red. Example: 0x0000FF at step 160 gives red 255*160/255 =
// 160.
void render3d::ShadingTexels(const GrowArray<std::uint32_t>& colours, const GrowArray<std::uint8_t>& ramp,
                             std::int32_t width, std::int32_t rows, std::vector<std::uint8_t>& texels) {
    // An empty ramp acts as a single full-brightness step.
    static const std::uint8_t kOneStep = 255;
    const std::uint8_t* steps = ramp.count > 0 ? ramp.items : &kOneStep;
    const std::int64_t length = ramp.count > 0 ? ramp.count : 1;
    texels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows) * 4, 0);
    for (std::int32_t i = 0; i < rows; ++i) {
        const std::uint32_t c =
            i < colours.count ? colours.items[i] : (colours.count > 0 ? colours.items[0] : kCodeWhite);
        for (std::int32_t j = 0; j < width; ++j) {
            // The product is taken in 64 bits, so long ramps and wide rows cannot overflow it.
            const std::uint32_t m = steps[j * length / width];
            std::uint8_t* t = &texels[(static_cast<std::size_t>(i) * width + j) * 4];
            if (IsSpecialColour(c)) {
                t[0] = t[1] = t[2] = static_cast<std::uint8_t>(m);
            } else {
                t[0] = static_cast<std::uint8_t>((c & 255) * m / 255);
                t[1] = static_cast<std::uint8_t>(((c >> 8) & 255) * m / 255);
                t[2] = static_cast<std::uint8_t>(((c >> 16) & 255) * m / 255);
            }
            t[3] = 255;
        }
    }
}

// ---- members ------------------------------------------------------------------

void Revovavi3D::BuildShadingTexture(MeshObjectX& mesh) {
    // The texture is built once per mesh. SetShadeRamp deletes these textures, so the next cel
    // draw builds them again with the new ramp.
    if (mesh.shadingTexture) return;
    const std::int32_t rows = render3d::ShadingRows(mesh.colourTable.count);
    // Used when vertices are written to place each vertex at the centre of its colour's row: with
    // 8 rows, colour index 2 gives (2 + 0.5) / 8 = 0.3125.
    mesh.rowStep = 1.0f / static_cast<float>(rows);
    // Resets the unpack state so the tightly packed texel rows upload as they are, whatever
    // earlier uploads left set.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    GLuint name = 0;
    glGenTextures(1, &name);
    mesh.shadingTexture = name;
    glBindTexture(GL_TEXTURE_2D, name);
    // S, the L . N column, is clamped and not wrapped, so bright and dark ends never blend into
    // each other. Vertices keep S within 0.05..0.95, away from the clamped edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GrowArray<std::uint8_t>& ramp = render3d::ShadingRamp();
    if (ramp.count == 0)
        for (std::uint8_t step : kDefaultRamp) ramp.Append(step);
    const std::int32_t width = render3d::ShadingWidth(ramp.count);
    std::vector<std::uint8_t> texels;
    render3d::ShadingTexels(mesh.colourTable, ramp, width, rows, texels);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, rows, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
}

// A null or empty ramp becomes one 255 step, a flat full brightness. Every slot's mesh that
// already has a shading texture loses it, because the texture was built from the old ramp.
void Revovavi3D::SetShadeRamp(const std::uint8_t* bytes, int count) {
    GrowArray<std::uint8_t>& ramp = render3d::ShadingRamp();
    ramp.count = 0;
    if (count <= 0 || !bytes) {
        ramp.Append(255);
    } else {
        ramp.Reserve(count);
        for (int i = 0; i < count; ++i) ramp.Append(bytes[i]);
    }
    for (std::int32_t s = 0; s < slots.count; ++s) {
        ObjectSlot& slot = slots.items[s];
        for (std::int32_t m = 0; m < slot.meshes.count; ++m) {
            MeshObjectX& mesh = slot.meshes.items[m];
            if (!mesh.shadingTexture) continue;
            const GLuint name = mesh.shadingTexture;
            glDeleteTextures(1, &name);
            mesh.shadingTexture = 0;
        }
    }
}

// A scene binds each mesh's own pair of indices through the scene's texture table, or no texture
// when the table is empty. Any other slot draws only its first mesh with whatever sprites the 2D
// context has selected.
void Revovavi3D::DrawObject(int slot, int frameA, int frameB, float factor, int flag) {
    ObjectSlot* s = Slot(slot);
    if (!s) return;
    if (s->scene) {
        const GrowArray<std::int32_t>* table = s->textureIds.count > 0 ? &s->textureIds : nullptr;
        for (std::int32_t i = 0; i < s->meshes.count; ++i) {
            MeshObjectX& mesh = s->meshes.items[i];
            if (context2D) {
                if (table) context2D->BindSpriteTexture(mesh.sceneTextureA, mesh.sceneTextureB, 0, table);
                else context2D->BindSpriteTexture(-1, -1, 0);
            }
            DrawMesh(mesh, frameA, frameB, factor, flag, table);
        }
    } else if (s->meshes.count > 0) {
        DrawMesh(s->meshes.items[0], frameA, frameB, factor, flag, nullptr);
    }
}

void Revovavi3D::DrawMesh(MeshObjectX& mesh, int frameA, int frameB, float factor, int flag,
                          const GrowArray<std::int32_t>* sceneTextures) {
    // A mesh without frames, or with an empty frame 0, draws nothing.
    if (mesh.frames.count == 0 || mesh.frames.items[0].renderVertices.count == 0) return;
    const render3d::FrameChoice choice = render3d::ChooseFrames(mesh.frames.count, frameA, frameB, factor, flag);

    // Culling by the bounding sphere, scaled by the level's largest axis.
    UpdateMatrix();
    // The level's combined matrix, used below for the culling test, for moving the light into
    // object space and as the model-view multiplier.
    const Matrix4f level = CurrentLevel().combined;
    {
        const MeshGroup& frame = mesh.frames.items[choice.v];
        float centre[3];
        render3d::TransformPoint(level.m, frame.centre, centre);
        // The radius is scaled by the largest axis scale so the sphere still holds the mesh under
        // uneven scaling: scales 2, 1 and 3 multiply it by 3.
        float scale = 1.0f;
        if (!IsIdentity3x3(level.m))
            scale = std::max({ColumnLength(level.m, 0), ColumnLength(level.m, 1), ColumnLength(level.m, 2)});
        if (!SphereInFrustum(centre[0], centre[1], centre[2], frame.radius * scale)) return;
    }
    // White at the 2D context's alpha, or opaque when there is no context, so textures and vertex
    // colours show unchanged.
    const float alpha = context2D ? context2D->alpha : 1.0f;
    glColor4f(1.0f, 1.0f, 1.0f, alpha);

    // shadowLight is set by SetLight with a negative light number and a non-zero spot value.
    const bool effect = shadowLight != 0;
    const std::uint8_t kind = shadowLightKind;
    if (effect) {
        if (kind == kCelLight) {
            mesh.GenerateNormals(1, 0, 0);
            BuildShadingTexture(mesh);
        } else if (kind == kShadowLight) {
            mesh.GenerateNormals(1, 0, 0);
            PrepareShadowEdges(mesh);
        } else {
            mesh.GenerateNormals(1, normalMode == 2 ? 1 : 0, 1);
        }
    }
    const MeshGroup& shown = mesh.frames.items[choice.v];
    const MeshGroup& other = mesh.frames.items[choice.w];
    float light[3] = {0.0f, 0.0f, 0.0f};
    // The light is moved into the object's space so each light vector below can be taken against
    // the untransformed render vertices.
    if (effect) ToObjectSpace(level, shadowLightPos, light);

    if (effect && kind == kShadowLight) {
        // Only a running shadow pass counts volumes; a mesh without edges
        // casts none.
        if (!shadowPass || mesh.edges.count == 0) return;
        // The shadow volume uses the shown frame's vertices if it has at least as many as the mesh
        // has edges, else frame 0's. No blending or texture offset applies to it.
        const GrowArray<BuildVertex>& own = shown.renderVertices;
        const GrowArray<BuildVertex>& first = mesh.frames.items[0].renderVertices;
        const BuildVertex* vertices = own.count >= mesh.edges.count ? own.items : first.items;
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glMultMatrixf(level.m);
        MarkLitFaces(mesh, vertices, light);
        DrawShadowVolume(mesh, vertices, light, 1);
        glPopMatrix();
        return;
    }

    // The vertices: frame V as it is, or the per-draw copy.
    const bool direct = !effect && choice.weight == 0.0f && textureOffsetU == 0.0f && textureOffsetV == 0.0f;
    const BuildVertex* source = shown.renderVertices.items;
    std::int32_t count = shown.renderVertices.count;
    // Only frame 0 lives in the static buffer. Any other direct frame is uploaded to the stream
    // buffer each draw.
    const bool useStatic = direct && choice.v == 0;
    if (!direct) {
        GrowArray<BuildVertex>& work = mesh.workVertices;
        // The work copy keeps its storage between draws, so memory is allocated again only when a
        // mesh grows.
        work.Reserve(count);
        work.count = count;
        // Blending is limited to the shorter frame; any extra vertices keep frame V's values.
        const std::int32_t blended = choice.weight != 0.0f ? std::min(count, other.renderVertices.count) : 0;
        // Without multitexture the effect terms are not written, and the texture set-up below
        // takes its plain path.
        const bool effectTerms = effect && gGl.hasMultitexture;
        for (std::int32_t i = 0; i < count; ++i) {
            const BuildVertex& s = shown.renderVertices.items[i];
            BuildVertex& o = work.items[i];
            o = s;
            if (i < blended) {
                const BuildVertex& w = other.renderVertices.items[i];
                const float k = choice.weight;
                // Uses the same formula as ChooseFrames: with weight 0.8 each value lies 80% of
                // the way from frame W to frame V.
                o.x = w.x + (s.x - w.x) * k, o.y = w.y + (s.y - w.y) * k, o.z = w.z + (s.z - w.z) * k;
                o.nx = w.nx + (s.nx - w.nx) * k, o.ny = w.ny + (s.ny - w.ny) * k, o.nz = w.nz + (s.nz - w.nz) * k;
            }
            if (effectTerms) {
                float l[3] = {light[0] - o.x, light[1] - o.y, light[2] - o.z};
                NormaliseIfLong(l);
                if (kind == kBumpLight) {
                    // DOT3 reads colours in 0..1, so each component c of the light vector is
                    // stored as 0.5 + 0.5c. The light is projected onto the shown frame's tangent
                    // and bitangent and onto the blended normal.
                    o.lr = 0.5f + 0.5f * (l[0] * s.tx + l[1] * s.ty + l[2] * s.tz);
                    o.lg = 0.5f + 0.5f * (l[0] * s.bx + l[1] * s.by + l[2] * s.bz);
                    o.lb = 0.5f + 0.5f * (l[0] * o.nx + l[1] * o.ny + l[2] * o.nz);
                } else {
                    // The ramp is looked up by the light's angle to the
                    // surface: its row by the colour, its column by L . N.
                    float n[3] = {o.nx, o.ny, o.nz};
                    NormaliseIfLong(n);
                    // The cel branch writes over bx and by, so these fields carry the ramp
                    // coordinates that unit 1 reads below. E.g. L . N of 0.5 lands in the middle
                    // of the ramp and -0.3 is clamped to 0.05, the darkest column. A NaN also
                    // gives 0.05.
                    const float along = l[0] * n[0] + l[1] * n[1] + l[2] * n[2];
                    o.bx = std::isnan(along) ? 0.05f : std::clamp(along, 0.05f, 0.95f);
                    o.by = (static_cast<float>(o.colourIndex) + 0.5f) * mesh.rowStep;
                }
            }
            // Texture scrolling exists only in the per-draw copy, which is why a non-zero offset
            // rules out a direct draw.
            o.u += textureOffsetU;
            o.v += textureOffsetV;
        }
        source = work.items;
    }

    // Upload: frame 0 once into the static buffer, anything else each time
    // into the stream buffer.
    const char* base = reinterpret_cast<const char*>(source);
    // With buffer objects the base becomes null, so every pointer below is a byte offset into the
    // bound buffer. The static buffer is filled only while its name is new, so frame 0's data
    // reach it again only after DiscardVertexData sets the name back to 0.
    const GLsizeiptrARB bytes = static_cast<GLsizeiptrARB>(count) * kStride;
    if (gGl.hasBufferObjects) {
        std::uint32_t& buffer = useStatic ? mesh.staticBuffer : mesh.streamBuffer;
        const bool fresh = buffer == 0;
        if (fresh) {
            GLuint name = 0;
            gGl.glGenBuffersARB(1, &name);
            buffer = name;
        }
        gGl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
        if (fresh || !useStatic) gGl.glBufferDataARB(GL_ARRAY_BUFFER_ARB, bytes, source, useStatic ? GL_STATIC_DRAW_ARB : GL_STREAM_DRAW_ARB);
        base = nullptr;
    }

    // Saves the enables and texture bindings for glPopAttrib at the end. Client arrays are not
    // part of these bits, so they are switched off by hand below.
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, kStride, base);

    // Textures: the context's selection, through the scene's table when the
    // mesh belongs to a scene.
    const std::int32_t textureA = context2D ? context2D->boundSprite : -1;
    const std::int32_t textureB = context2D ? context2D->boundSecond : -1;
    const bool mipmapped = context2D && context2D->boundMipmapped;
    // Gives 0 (no texture) for a negative number, for a number past the end of the scene's table,
    // or for a sprite the context does not know. Otherwise it gives the sprite's mipmapped or
    // plain texture, as the context selected.
    auto name = [&](std::int32_t n) -> GLuint {
        if (n < 0) return 0;
        if (sceneTextures) return n < sceneTextures->count ? static_cast<GLuint>(sceneTextures->items[n]) : 0;
        const SpriteInfo* r = context2D ? context2D->Info(n) : nullptr;
        return r ? (mipmapped ? r->mipTexture : r->texture) : 0;
    };
    const bool multi = gGl.hasMultitexture;
    // Unit 0 takes the dot product of the light vector in the vertex colour with texture B, the
    // normal map. Unit 1 then multiplies that result by texture A. Both units read the same u, v.
    if (effect && multi && kind == kBumpLight) {
        ActiveUnit(1);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        if (textureA >= 0) Texture(name(textureA));
        TexCoords(base, offsetof(BuildVertex, u));
        ActiveUnit(0);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_DOT3_RGB_EXT);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PRIMARY_COLOR_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
        if (textureB >= 0) Texture(name(textureB));
        TexCoords(base, offsetof(BuildVertex, u));
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, kStride, base + offsetof(BuildVertex, lr));
    } else if (effect && multi && kind == kCelLight) {
        // Unit 1 reads the ramp at the coordinates stored in bx and by. Unit 0 carries the colour
        // texture, or texturing is switched off when none is selected.
        ActiveUnit(1);
        Texture(mesh.shadingTexture);
        TexCoords(base, offsetof(BuildVertex, bx));
        ActiveUnit(0);
        if (textureA >= 0) {
            Texture(name(textureA));
            TexCoords(base, offsetof(BuildVertex, u));
        } else {
            glDisable(GL_TEXTURE_2D);
        }
    } else {
        if (textureA >= 0) {
            if (textureB >= 0 && multi) {
                ActiveUnit(1);
                Texture(name(textureB));
                TexCoords(base, offsetof(BuildVertex, u));
                ActiveUnit(0);
            }
            Texture(name(textureA));
            TexCoords(base, offsetof(BuildVertex, u));
        }
        // realColour meshes feed their own per-vertex colour from r, g, b; other meshes take the
        // white set above.
        if (mesh.realColour) {
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(3, GL_FLOAT, kStride, base + offsetof(BuildVertex, r));
        }
    }

    // With the glColorMaterial mode that SetLight sets, the current or per-vertex colour becomes
    // the lit diffuse colour.
    glEnable(GL_COLOR_MATERIAL);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixf(level.m);
    // Normals are sent only when a fixed light or sphere-map coordinate generation needs them.
    if (lightMask || environmentMap) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, kStride, base + offsetof(BuildVertex, nx));
    }
    if (environmentMap) {
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    }
    glDrawArrays(GL_TRIANGLES, 0, count);
    if (environmentMap) {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
    // Unit 1 comes first so the client side ends on unit 0.
    for (int unit = multi ? 1 : 0; unit >= 0; --unit) {
        ActiveUnit(unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);

    // The cel outline: the mesh pushed out along its normals, its faces
    // turned, in black.
    if (effect && kind == kCelLight && cullMode != 0 && !direct) {
        float eyeObject[3];
        ToObjectSpace(level, eye, eyeObject);
        const float d[3] = {eyeObject[0] - shown.centre[0], eyeObject[1] - shown.centre[1],
                            eyeObject[2] - shown.centre[2]};
        // The width grows with the eye's distance to the mesh centre so the rim keeps a similar
        // screen thickness: a distance of 1000 with cullTangent 1 gives 3 units.
        float w = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * cullTangent * 0.003f;
        for (std::int32_t i = 0; i <= stackIndex; ++i) {
            UpdateMatrix();
            const Matrix4f& m = CurrentLevel().combined;
            if (IsIdentity3x3(m.m)) continue;
            const float s = (ColumnLength(m.m, 0) + ColumnLength(m.m, 1) + ColumnLength(m.m, 2)) / 3.0f;
            // An average scale of 2 divides the width by 4. A zero scale yields NaN, which the
            // finiteness test below turns into no outline.
            w = s != 0.0f ? w / (s * s) : NAN;
        }
        // No outline for a mesh scaled to nothing, nor for one so near that it
        // would swallow the mesh.
        if (std::isfinite(w) && !(w * shown.radius > 0.5f)) {
            if (w < 1e-7f) w = 1e-7f;
            const int mode = cullMode;
            SetCullMode(-mode);
            GrowArray<BuildVertex>& work = mesh.workVertices;
            for (std::int32_t i = 0; i < work.count; ++i) {
                BuildVertex& v = work.items[i];
                // Changing the work copy here is possible because every non-direct draw fills it
                // again from the frames.
                v.x += v.nx * w, v.y += v.ny * w, v.z += v.nz * w;
            }
            // The stream buffer already exists, since the non-direct draw above used it.
            if (gGl.hasBufferObjects) {
                gGl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, mesh.streamBuffer);
                gGl.glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(work.count) * kStride, work.items,
                                    GL_STREAM_DRAW_ARB);
                glVertexPointer(3, GL_FLOAT, kStride, nullptr);
            } else {
                glVertexPointer(3, GL_FLOAT, kStride, work.items);
            }
            // With textures and lighting off, colour material on and black as the current colour,
            // the shell comes out plain black.
            for (int unit = multi ? 1 : 0; unit >= 0; --unit) {
                ActiveUnit(unit);
                glDisable(GL_TEXTURE_2D);
            }
            glDisable(GL_LIGHTING);
            glEnable(GL_COLOR_MATERIAL);
            glColor3f(0.0f, 0.0f, 0.0f);
            glDepthFunc(GL_LEQUAL);
            glDrawArrays(GL_TRIANGLES, 0, work.count);
            glDepthFunc(GL_LESS);
            SetCullMode(mode);
        }
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    // Unbinds the buffer so later client-array draws are not read as offsets into it.
    if (gGl.hasBufferObjects) gGl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);

    if (multi) {
        for (int unit = 1; unit >= 0; --unit) {
            ActiveUnit(unit);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
    }
    glPopMatrix();
    // The enables (lighting, texturing of both units, colour material) and the
    // bound textures come back as the selection left them.
    glPopAttrib();
    // The current colour is not in the pushed bits and the outline set it to black, so it is put
    // back to white at the draw's alpha.
    ActiveUnit(0);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
}
