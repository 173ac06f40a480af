// The binary object file: writing a mesh, reading one (see ddd_file.h), and
// the 3D context's save of a slot's first mesh.
#include "objects3d/ddd_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "files/file_access.h"
#include "objects3d/ddda_file.h"
#include "objects3d/revovavi3d.h"
#include "runtime/engine_log.h"

namespace {

// ---- writing ------------------------------------------------------------------

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutF32(std::vector<std::uint8_t>& out, float v) { PutU32(out, std::bit_cast<std::uint32_t>(v)); }

void PutF64(std::vector<std::uint8_t>& out, double v) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

std::vector<std::uint8_t> EncodeMesh(const MeshObject& mesh) {
    std::int64_t size = kDddHeaderBytes + 4 * std::int64_t{mesh.colourTable.count} + 8 * std::int64_t{mesh.uList.count};
    for (std::int32_t f = 0; f < mesh.frames.count; ++f)
        size += kDddFrameHeaderBytes + kDddItemBytes * std::int64_t{mesh.frames.items[f].packed.count};
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(size));
    PutU32(out, kDddMagic);
    PutF64(out, kDddVersion);
    PutU32(out, static_cast<std::uint32_t>(mesh.frames.count));
    PutU32(out, static_cast<std::uint32_t>(mesh.colourTable.count));
    PutU32(out, static_cast<std::uint32_t>(mesh.uList.count));
    for (std::int32_t i = 0; i < mesh.colourTable.count; ++i) PutU32(out, mesh.colourTable.items[i]);
    for (std::int32_t k = 0; k < mesh.uList.count; ++k) {
        PutF32(out, mesh.uList.items[k]);
        PutF32(out, k < mesh.vList.count ? mesh.vList.items[k] : 0.0f);
    }
    for (std::int32_t f = 0; f < mesh.frames.count; ++f) {
        const MeshGroup& frame = mesh.frames.items[f];
        PutU32(out, static_cast<std::uint32_t>(frame.packed.count));
        for (float v : frame.offset) PutF32(out, v);
        for (float v : frame.scale) PutF32(out, v);
        for (std::int32_t i = 0; i < frame.packed.count; ++i) {
            const PackedVertex& p = frame.packed.items[i];
            const std::uint8_t item[kDddItemBytes] = {p.x, p.y, p.z, p.normalIndex, p.colourIndex};
            out.insert(out.end(), item, item + kDddItemBytes);
        }
    }
    return out;
}

// ---- reading ------------------------------------------------------------------

// The bytes of an open file in order, through a block buffer, with a count of
// the bytes the file still holds after them (by its size when it was opened).
class FileBytes {
public:
    explicit FileBytes(std::FILE* file) : file_(file) {
        const std::int64_t size = OpenFileSize(file);
        left_ = size < 0 ? 0 : size;
    }
    std::int64_t Left() const { return left_; }

    // n bytes, or false when the file ends before them (what was there is
    // consumed all the same).
    bool Read(std::uint8_t* out, std::size_t n) {
        while (n > 0) {
            if (pos_ == len_ && !Refill()) return false;
            const std::size_t part = std::min(n, len_ - pos_);
            std::memcpy(out, buffer_ + pos_, part);
            pos_ += part;
            out += part;
            n -= part;
            left_ = std::max<std::int64_t>(left_ - static_cast<std::int64_t>(part), 0);
        }
        return true;
    }
    // A value is stored only when all its bytes were there.
    bool U32(std::uint32_t& v) {
        std::uint8_t b[4];
        if (!Read(b, sizeof b)) return false;
        v = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
            static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
        return true;
    }
    bool F32(float& v) {
        std::uint32_t bits = 0;
        if (!U32(bits)) return false;
        v = std::bit_cast<float>(bits);
        return true;
    }
    bool F64(double& v) {
        std::uint32_t low = 0, high = 0;
        if (!U32(low) || !U32(high)) return false;
        v = std::bit_cast<double>(static_cast<std::uint64_t>(high) << 32 | low);
        return true;
    }

private:
    bool Refill() {
        len_ = std::fread(buffer_, 1, sizeof buffer_, file_);
        pos_ = 0;
        return len_ > 0;
    }

    std::FILE* file_;
    std::uint8_t buffer_[16384];
    std::size_t pos_ = 0, len_ = 0;
    std::int64_t left_ = 0;
};

enum class ReadOutcome { Read, WrongVersion, ReadError, MallocError };

// The mesh's colour table, texture pairs and frame list hold exactly what the
// file says, not blocks of 512 (the frames' own arrays are reserved exactly
// for what each holds).
template <typename T>
void ExactGrowth(GrowArray<T>& array) {
    array.growStep = 1;
    array.minCapacity = 1;
}

// Everything after the magic.
ReadOutcome ReadBinaryLayout(MeshObject& mesh, FileBytes& in, bool keepBuildVertices) {
    double version = 0.0;
    if (!in.F64(version) || version > kDddVersion || version < kDddVersion) return ReadOutcome::WrongVersion;
    std::uint32_t frameCount = 0, colourCount = 0, uvCount = 0;
    // A count the file does not hold stays 0, and so do the ones after it.
    if (in.U32(frameCount) && in.U32(colourCount)) in.U32(uvCount);

    ExactGrowth(mesh.colourTable);
    ExactGrowth(mesh.uList);
    ExactGrowth(mesh.vList);
    ExactGrowth(mesh.frames);
    const std::int64_t colourBytes = 4 * std::int64_t{colourCount}, pairBytes = 8 * std::int64_t{uvCount};
    if (colourBytes > in.Left() || pairBytes > in.Left() - colourBytes) return ReadOutcome::ReadError;
    mesh.colourTable.Reserve(static_cast<std::int32_t>(colourCount));
    mesh.uList.Reserve(static_cast<std::int32_t>(uvCount));
    mesh.vList.Reserve(static_cast<std::int32_t>(uvCount));
    for (std::uint32_t i = 0; i < colourCount; ++i) {
        std::uint32_t c = 0;
        if (!in.U32(c)) return ReadOutcome::ReadError;
        mesh.colourTable.Append(c);
    }
    for (std::uint32_t k = 0; k < uvCount; ++k) {
        float u = 0.0f, v = 0.0f;
        if (!in.F32(u) || !in.F32(v)) return ReadOutcome::ReadError;
        mesh.uList.Append(u);
        mesh.vList.Append(v);
    }

    // Each frame record takes up to 28 bytes besides its items, and the loop
    // ends with the file: room for every frame the file can hold, at once.
    const std::int64_t framesPossible = std::min(in.Left() / kDddFrameHeaderBytes + 2, kMaxMeshFrames);
    mesh.frames.Reserve(static_cast<std::int32_t>(std::min<std::int64_t>(frameCount, framesPossible)));
    std::uint32_t itemCount = 0;
    float offset[3] = {0.0f, 0.0f, 0.0f}, scale[3] = {0.0f, 0.0f, 0.0f};
    std::int64_t items = 0;
    for (std::uint32_t f = 0; f < frameCount; ++f) {
        // A missing count keeps the one before (0 for the first frame).
        const bool counted = in.U32(itemCount);
        for (float& v : offset) in.F32(v);
        for (float& v : scale) in.F32(v);
        if (kDddItemBytes * std::int64_t{itemCount} > in.Left()) return ReadOutcome::ReadError;
        items += itemCount;
        if (items > kMaxMeshItems || mesh.frames.count >= kMaxMeshFrames) return ReadOutcome::MallocError;

        mesh.frames.Reserve(mesh.frames.count + 1);
        MeshGroup& frame = mesh.frames.items[mesh.frames.count];
        frame.packed.count = frame.buildVertices.count = frame.renderVertices.count = 0;
        // An empty frame takes no block.
        if (itemCount > 0) frame.packed.ReserveExact(static_cast<std::int32_t>(itemCount));
        std::copy(offset, offset + 3, frame.offset);
        std::copy(scale, scale + 3, frame.scale);
        for (std::uint32_t i = 0; i < itemCount; ++i) {
            std::uint8_t b[kDddItemBytes];
            if (!in.Read(b, sizeof b) || b[4] >= colourCount) return ReadOutcome::ReadError;
            frame.packed.items[i] = PackedVertex{b[0], b[1], b[2], b[3], 0, 0, b[4]};
            frame.packed.count = static_cast<std::int32_t>(i + 1);
        }
        if (keepBuildVertices) {
            if (frame.packed.count > 0) frame.buildVertices.ReserveExact(frame.packed.count);
            for (std::int32_t k = 0; k < frame.packed.count; ++k) frame.buildVertices.Append(mesh.DecodeItem(frame, k));
        }
        ++mesh.frames.count;
        if (!counted) break;
    }
    // The normals come from the file.
    mesh.normalsReady = 1;
    return ReadOutcome::Read;
}

// A file without the magic: the text layout.
ReadOutcome ReadTextLayout(MeshObject& mesh, const char* name) {
    DddaModel model;
    if (!ReadDddaText(model, name)) return ReadOutcome::ReadError;
    ConvertDddaModel(model, mesh);
    model.Release();
    mesh.Finalise();
    // The build vertices are spent: their blocks go, so that a text object
    // keeps no more than a binary one.
    for (std::int32_t f = 0; f < mesh.frames.count; ++f) mesh.frames.items[f].buildVertices.Release();
    return ReadOutcome::Read;
}

}  // namespace

int WriteDddFile(const MeshObject& mesh, const char* name) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = EncodeMesh(mesh);
    } catch (const std::bad_alloc&) {
        LogFormat("can't write to file: %s\n", name);
        return 0;
    }
    return ReplaceFileContents(name, bytes.data(), bytes.size());
}

int ReadDddFile(MeshObject& mesh, const char* name, bool keepBuildVertices) {
    mesh.Clear(1);
    std::FILE* file = OpenFileForReading(name);
    if (!file) return 0;
    ReadOutcome outcome = ReadOutcome::ReadError;
    try {
        // The buffer is larger than a stack frame should hold.
        auto in = std::make_unique<FileBytes>(file);
        std::uint32_t magic = 0;
        if (in->U32(magic) && magic == kDddMagic) {
            outcome = ReadBinaryLayout(mesh, *in, keepBuildVertices);
        } else {
            in.reset();
            std::fclose(file);
            file = nullptr;
            outcome = ReadTextLayout(mesh, name);
        }
    } catch (const std::bad_alloc&) {
        outcome = ReadOutcome::MallocError;
    }
    if (file) std::fclose(file);
    if (outcome == ReadOutcome::Read) return 1;
    if (outcome == ReadOutcome::WrongVersion) LogLine("Wrong .ddd version.");
    LogLine(outcome == ReadOutcome::MallocError ? "# malloc error" : "# read error");
    LogLine(name);
    mesh.Clear(1);
    return 0;
}

int Revovavi3D::SaveObject(const char* name, int slot) {
    const ObjectSlot* s = Slot(slot);
    if (!s || s->meshes.count < 1) return 0;
    return WriteDddFile(s->meshes.items[0], name);
}
