// The text object file: the same content as the binary object file, written
// as numbers.  The file is a sequence of tokens separated by white space (tab,
// space, line feed, carriage return) and comments ('#' to the end of its
// line, however long), read in this order:
//   "DDDA" (exactly, case and all)
//   version: above 1.1 is refused; 1.1 means the vertices carry normals
//   uvCount, then uvCount pairs u v
//   faceCount, then per face r g b n and n pairs vertexIndex texIndex
//   frameCount, then per frame vertexCount and per vertex x y z (nx ny nz)
// Every token is a number by the C library's decimal conversion (a leading
// number is taken, anything else is 0) narrowed to a float; counts, colours and
// indices are then cut toward zero to integers.  Numbers past the end of the
// file read as 0.
//
// ReadDddaText parses a file into a DddaModel; ConvertDddaModel turns the model
// into build vertices, one frame per model frame, each face a fan (a -3
// control item and one item per corner), which MeshObject::Finalise then
// quantises.  A face corner whose vertex index is outside its frame gets
// position and normal zero, and one whose texture index is outside the pairs
// (or a model without pairs) gets u = v = 0; only the low byte of each colour
// component counts.
//
// What a file may ask for is bounded before it is stored: a token longer than
// 1023 bytes, more than 2^20 pairs, more than 2^20 vertices over all frames,
// more than 2^18 frames, or more than 2^20 items (frames x (faces + corners),
// each frame counting at least one; counted in 64 bits, faces past the end of
// the file included) refuse the file while it is parsed, so counts far beyond
// what the file holds cost neither memory nor time.  The converted frames'
// arrays hold what each frame holds, not blocks of 512.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "objects3d/mesh_object.h"

struct DddaFace {
    std::int32_t r = 0, g = 0, b = 0;
    std::vector<std::int32_t> vertexIndices;
    std::vector<std::int32_t> texIndices;
};

struct DddaVertex {
    float x, y, z;
    float nx, ny, nz;
};

struct DddaFrame {
    std::vector<DddaVertex> vertices;
};

struct DddaPair {
    float u, v;
};

struct DddaModel {
    static constexpr int kTokenBufferSize = 1024;

    // The characters of the last token read, NUL-terminated.
    char tokenBuffer[kTokenBufferSize] = {};
    // Set when a token did not fit the buffer: the file is refused.
    bool tokenTooLong = false;
    std::vector<DddaFace> faces;
    std::vector<DddaPair> uvPairs;
    std::vector<DddaFrame> frames;

    // Frees the faces, pairs and frames.
    void Release();
};

// The next token of the file as a number; 0 when the file has no further
// token (and when the token does not fit the buffer, which sets tokenTooLong).
float ReadDddaNumber(DddaModel& model, std::FILE* file);

// Parses the named file into the emptied model: 1 parsed, 0 when the file
// cannot be opened, does not begin with "DDDA", has a version above 1.1 or
// asks for more than the bounds above.
int ReadDddaText(DddaModel& model, const char* name);

// Empties the mesh and fills its frames with the model's build vertices.
void ConvertDddaModel(const DddaModel& model, MeshObject& mesh);
