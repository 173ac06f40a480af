// The text object file: its tokens, its parser and the conversion of the
// parsed model into build vertices (see ddda_file.h).
#include "objects3d/ddda_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "files/file_access.h"
#include "objects3d/ddd_file.h"
#include "runtime/numeric_convert.h"

namespace {

constexpr float kNormalsVersion = 1.1f;
constexpr std::int64_t kMaxPairs = std::int64_t{1} << 20;
constexpr std::int64_t kMaxVertices = std::int64_t{1} << 20;

bool IsDddaSpace(int c) { return c == '\t' || c == ' ' || c == '\n' || c == '\r'; }

// A comment ends at its line feed (which it takes) or with the file.
void SkipComment(std::FILE* file) {
    int c;
    do c = std::getc(file);
    while (c != '\n' && c != EOF);
}

// The tokens of one file, refusing the file once a token did not fit.  Once
// the file has ended every further number is 0, so the rest of a list can be
// filled at once instead of read number by number.
class Tokens {
public:
    Tokens(DddaModel& model, std::FILE* file) : model_(model), file_(file) {}

    bool Number(float& v) {
        v = ReadDddaNumber(model_, file_);
        return !model_.tokenTooLong;
    }
    bool Count(std::int32_t& n) {
        float v = 0.0f;
        if (!Number(v)) return false;
        n = conv::ToInt(static_cast<double>(v));
        return true;
    }
    bool Ended() const { return std::feof(file_) != 0; }

private:
    DddaModel& model_;
    std::FILE* file_;
};

bool ParseModel(DddaModel& model, std::FILE* file) {
    Tokens in(model, file);
    float first = 0.0f, version = 0.0f;
    if (!in.Number(first) || std::strcmp(model.tokenBuffer, "DDDA") != 0) return false;
    if (!in.Number(version) || version > kNormalsVersion) return false;
    const bool withNormals = version >= kNormalsVersion;

    std::int32_t uvCount = 0;
    if (!in.Count(uvCount) || uvCount > kMaxPairs) return false;
    for (std::int32_t i = 0; i < uvCount; ++i) {
        if (in.Ended()) {
            model.uvPairs.resize(static_cast<std::size_t>(uvCount), DddaPair{0.0f, 0.0f});
            break;
        }
        DddaPair p{};
        if (!in.Number(p.u) || !in.Number(p.v)) return false;
        model.uvPairs.push_back(p);
    }

    // Items of one frame: a control item per face and one per corner, summed
    // in 64 bits (a corner count near 2^31 must not wrap the sum below the
    // limit) and checked before the face's arrays are made.
    std::int64_t itemsPerFrame = 0;
    std::int32_t faceCount = 0;
    if (!in.Count(faceCount) || faceCount > kMaxMeshItems) return false;
    for (std::int32_t i = 0; i < faceCount; ++i) {
        if (in.Ended()) {
            // Faces of no corners from here on, one item each, under the
            // same limit as the faces read.
            itemsPerFrame += std::int64_t{faceCount} - i;
            if (itemsPerFrame > kMaxMeshItems) return false;
            model.faces.resize(static_cast<std::size_t>(faceCount));
            break;
        }
        DddaFace face;
        std::int32_t corners = 0;
        if (!in.Count(face.r) || !in.Count(face.g) || !in.Count(face.b) || !in.Count(corners)) return false;
        itemsPerFrame += 1 + std::int64_t{std::max(corners, 0)};
        if (itemsPerFrame > kMaxMeshItems) return false;
        for (std::int32_t l = 0; l < corners; ++l) {
            if (in.Ended()) {
                face.vertexIndices.resize(static_cast<std::size_t>(corners), 0);
                face.texIndices.resize(static_cast<std::size_t>(corners), 0);
                break;
            }
            std::int32_t vertex = 0, texture = 0;
            if (!in.Count(vertex) || !in.Count(texture)) return false;
            face.vertexIndices.push_back(vertex);
            face.texIndices.push_back(texture);
        }
        model.faces.push_back(std::move(face));
    }

    std::int32_t frameCount = 0;
    if (!in.Count(frameCount) || frameCount > kMaxMeshFrames) return false;
    if (frameCount > 0 && std::int64_t{frameCount} * std::max<std::int64_t>(itemsPerFrame, 1) > kMaxMeshItems)
        return false;
    std::int64_t vertices = 0;
    for (std::int32_t f = 0; f < frameCount; ++f) {
        if (in.Ended()) {
            // Frames of no vertices from here on.
            model.frames.resize(static_cast<std::size_t>(frameCount));
            break;
        }
        DddaFrame frame;
        std::int32_t vertexCount = 0;
        if (!in.Count(vertexCount)) return false;
        vertices += std::max(vertexCount, 0);
        if (vertices > kMaxVertices) return false;
        for (std::int32_t i = 0; i < vertexCount; ++i) {
            if (in.Ended()) {
                frame.vertices.resize(static_cast<std::size_t>(vertexCount), DddaVertex{0, 0, 0, 0, 0, 0});
                break;
            }
            DddaVertex v{};
            if (!in.Number(v.x) || !in.Number(v.y) || !in.Number(v.z)) return false;
            if (withNormals && (!in.Number(v.nx) || !in.Number(v.ny) || !in.Number(v.nz))) return false;
            frame.vertices.push_back(v);
        }
        model.frames.push_back(std::move(frame));
    }
    return true;
}

}  // namespace

void DddaModel::Release() {
    faces = {};
    uvPairs = {};
    frames = {};
    tokenTooLong = false;
}

float ReadDddaNumber(DddaModel& model, std::FILE* file) {
    char* token = model.tokenBuffer;
    token[0] = '\0';
    int c = std::getc(file);
    for (;; c = std::getc(file)) {
        if (c == EOF) return 0.0f;
        if (c == '#') SkipComment(file);
        else if (!IsDddaSpace(c)) break;
    }
    std::size_t length = 0;
    for (;;) {
        if (length + 1 >= DddaModel::kTokenBufferSize) {
            model.tokenTooLong = true;
            token[0] = '\0';
            return 0.0f;
        }
        token[length++] = static_cast<char>(c);
        c = std::getc(file);
        if (c == EOF || IsDddaSpace(c)) break;
        if (c == '#') {
            // The comment ends the token and takes none of its bytes.
            SkipComment(file);
            break;
        }
    }
    token[length] = '\0';
    return static_cast<float>(std::strtod(token, nullptr));
}

int ReadDddaText(DddaModel& model, const char* name) {
    model.Release();
    std::FILE* file = OpenFileForReading(name);
    if (!file) return 0;
    const bool parsed = ParseModel(model, file);
    std::fclose(file);
    if (!parsed) model.Release();
    return parsed ? 1 : 0;
}

void ConvertDddaModel(const DddaModel& model, MeshObject& mesh) {
    mesh.Clear(1);
    std::int64_t itemsPerFrame = 0;
    for (const DddaFace& face : model.faces) itemsPerFrame += 1 + static_cast<std::int64_t>(face.vertexIndices.size());
    // Every array holds what its frame holds (the parser bounded the counts).
    mesh.frames.ReserveExact(static_cast<std::int32_t>(model.frames.size()));
    for (const DddaFrame& source : model.frames) {
        mesh.frames.Reserve(mesh.frames.count + 1);
        MeshGroup& frame = mesh.frames.items[mesh.frames.count];
        frame.packed.count = frame.buildVertices.count = frame.renderVertices.count = 0;
        if (itemsPerFrame > 0) frame.buildVertices.ReserveExact(static_cast<std::int32_t>(itemsPerFrame));
        const std::int64_t vertexCount = static_cast<std::int64_t>(source.vertices.size());
        const std::int64_t pairCount = static_cast<std::int64_t>(model.uvPairs.size());
        for (const DddaFace& face : model.faces) {
            BuildVertex control{};
            SetVertexColour(control, kCodeFan);
            frame.buildVertices.Append(control);
            const std::uint32_t colour = static_cast<std::uint32_t>(face.r & 255) |
                                         static_cast<std::uint32_t>(face.g & 255) << 8 |
                                         static_cast<std::uint32_t>(face.b & 255) << 16;
            for (std::size_t l = 0; l < face.vertexIndices.size(); ++l) {
                BuildVertex v{};
                const std::int32_t vi = face.vertexIndices[l];
                if (vi >= 0 && vi < vertexCount) {
                    const DddaVertex& p = source.vertices[static_cast<std::size_t>(vi)];
                    v.x = p.x, v.y = p.y, v.z = p.z;
                    v.nx = p.nx, v.ny = p.ny, v.nz = p.nz;
                }
                const std::int32_t ti = face.texIndices[l];
                if (ti >= 0 && ti < pairCount) {
                    v.u = model.uvPairs[static_cast<std::size_t>(ti)].u;
                    v.v = model.uvPairs[static_cast<std::size_t>(ti)].v;
                }
                SetVertexColour(v, colour);
                frame.buildVertices.Append(v);
            }
        }
        ++mesh.frames.count;
    }
}
