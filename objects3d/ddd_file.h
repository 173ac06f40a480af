// The binary object file (".ddd"): one mesh with all its animation frames in
// the quantised form of mesh_object.h.
//
// Layout, little endian, floats IEEE 754, no padding and no trailer:
//   0   magic 0x00C6B317 (bytes 17 B3 C6 00)
//   4   version, a 64-bit float: 1.02
//   12  frameCount, 16 colourCount, 20 uvCount (unsigned 32-bit)
//   24  the colour table: colourCount 32-bit entries (0x00BBGGRR or a code)
//       then uvCount pairs of 32-bit floats u, v (pair k for item k of every frame)
//       then frameCount frame records: itemCount (32-bit), offset x, y, z and
//       scale x, y, z (32-bit floats), and itemCount items of five bytes:
//       x, y, z, normalIndex, colourIndex.
// Tangent and bitangent indices are not stored; a file that does not begin with
// the magic is read as the text layout of ddda_file.h.
//
// The reader trusts nothing the file says: every count is checked against the
// bytes left in the file before anything is reserved, and a count that cannot
// fit, a file ending inside the colour table, the pairs or an item, and a
// colour index at or past colourCount are read errors.  A mesh holds at most
// kMaxMeshItems items over all its frames and kMaxMeshFrames frames (more is
// a memory error), and an empty frame takes no block.  Normal indices past
// the table and items past the pairs are kept as they are and decode as
// normal entry 0 and u = v = 0.  Counts that end with the file read as 0, and
// the frame loop stops after the first frame whose item count is missing, so a
// file that ends after its header reads as a mesh with no frames or empty ones
// (which the object loader refuses).  Failures log "# read error" or "# malloc error" and the
// file name, and leave the mesh empty; no exception leaves the reader.
//
// The writer builds the whole file in memory and puts it in place through the
// file-opening role's ReplaceFileContents (files/file_access.h): an existing
// file is replaced only by a complete new one, and a failed save leaves it as
// it was.
#pragma once

#include <cstdint>

#include "objects3d/mesh_object.h"

inline constexpr std::uint32_t kDddMagic = 13021975;  // 0x00C6B317
inline constexpr double kDddVersion = 1.02;
// The bytes of the header and of a frame record without its items.
inline constexpr int kDddHeaderBytes = 24;
inline constexpr int kDddFrameHeaderBytes = 28;
inline constexpr int kDddItemBytes = 5;
// The most items one mesh may hold over all its frames, and the most frames,
// from either layout.  Every frame costs its record besides its items, so a
// file must not reach the item limit with frames of next to nothing: at four
// items a frame the two limits meet.
inline constexpr std::int64_t kMaxMeshItems = std::int64_t{1} << 20;
inline constexpr std::int64_t kMaxMeshFrames = std::int64_t{1} << 18;

// Writes the mesh; 1 when the file was written, 0 when not (the old file, if
// any, is then unchanged).
int WriteDddFile(const MeshObject& mesh, const char* name);

// Fills the mesh from a binary or text object file; 1 read, 0 not (the mesh is
// then empty).  With keepBuildVertices each binary item is also decoded into
// the frame's build vertices.
int ReadDddFile(MeshObject& mesh, const char* name, bool keepBuildVertices);
