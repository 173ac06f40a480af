// What the 3D commands take as unsigned (colours, colour codes, shading-ramp
// bytes), checked the same way in every program's tests: the handheld and the
// pocket device make a negative number 0, the desktop keeps its
// two's-complement bits (-1 is white, -4 the white vertex code, -2 a strip
// restart).  The 3D context must be g3D.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "config/build_constants.h"
#include "objects3d/commands3d.h"
#include "runtime/array/byte_array.h"
#include "runtime/array/num_array.h"

namespace objects3dtest {

struct UnsignedCase {
    double value;
    std::uint32_t handheld;  // also the pocket device
    std::uint32_t desktop;
};

inline constexpr double kInf = std::numeric_limits<double>::infinity();

inline constexpr UnsignedCase kUnsignedCases[] = {
    {-1, 0, 0xFFFFFFFFu},
    {-4, 0, 0xFFFFFFFCu},
    {-2, 0, 0xFFFFFFFEu},
    {-1.9, 0, 0xFFFFFFFFu},       // toward zero first
    {-0.5, 0, 0},
    {-0.0, 0, 0},
    {-127.5, 0, 0xFFFFFF81u},
    {-2147483648.0, 0, 0x80000000u},
    {-4294967296.0, 0, 0},        // 2^32 wraps to nothing
    {-4294967297.0, 0, 0xFFFFFFFFu},
    {-1e30, 0, 0},                // beyond 64 bits: the lowest 64-bit number
    {-kInf, 0, 0},
    {std::numeric_limits<double>::quiet_NaN(), 0, 0},
    {0.9, 0, 0},
    {16777215, 0xFFFFFFu, 0xFFFFFFu},
    {4294967295.0, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {1e30, 0xFFFFFFFFu, 0xFFFFFFFFu},
    {kInf, 0xFFFFFFFFu, 0xFFFFFFFFu},
};

inline std::uint32_t ExpectedUnsigned(const UnsignedCase& c) {
    return build::kUnsignedKeepsNegativeBits ? c.desktop : c.handheld;
}

// The conversion itself, on numbers this program's BASIC number holds exactly
// (the pocket device's floats lose the odd 2^32 neighbours).
inline void ExpectUnsignedConversions() {
    for (const UnsignedCase& c : kUnsignedCases) {
        const BasicNumber value = static_cast<BasicNumber>(c.value);
        if (static_cast<double>(value) != c.value && c.value == c.value) continue;
        EXPECT_EQ(cmd3d::UnsignedOf(value), ExpectedUnsigned(c)) << c.value;
    }
}

// Negative colours through the object-building commands, into slot: a
// triangle with corners of colour -4 reads back white only where -4 is the
// white code; a strip of three, a vertex of colour -2 and three more is two
// triangles where -2 restarts the strip, else one strip of seven (five).
inline void ExpectNegativeVertexColours(int slot) {
    const bool bits = build::kUnsignedKeepsNegativeBits;
    SetNormalMode3D(0);
    BeginObject3D(slot);
    for (int k = 0; k < 3; ++k) AddVertex3D(k == 1 ? 1 : 0, k == 2 ? 1 : 0, 0, 0, 0, -4);
    EndObject3D();
    NumArray face;
    GetFace3D(slot, 0, 0, face);
    for (int corner = 0; corner < 3; ++corner)
        EXPECT_EQ(face.At2(corner, 5), bits ? static_cast<BasicNumber>(4294967292.0) : 0) << corner;

    BeginObject3D(slot);
    for (int k = 0; k < 7; ++k) AddVertex3D(k, k % 2, 0, 0, 0, k == 3 ? -2 : 0xFFFFFF);
    EndObject3D();
    EXPECT_EQ(CountFaces3D(slot), bits ? 2 : 5);
}

// Shading-ramp bytes of negative numbers: the low 8 bits of unsigned(x 255).
inline void ExpectNegativeRampBytes() {
    const bool bits = build::kUnsignedKeepsNegativeBits;
    NumArray ramp;
    ramp.Dim(4);
    const BasicNumber values[4] = {-0.5, -1, 0.5, -0.001};
    for (int i = 0; i < 4; ++i) ramp.At(i, 0, 0, 0) = values[i];
    ByteArray bytes;
    cmd3d::ShadeRampBytes(ramp, bytes);
    // -127.5 is 0xFFFFFF81 and -255 is 0xFFFFFF01 where the bits are kept.
    const std::uint8_t expected[4] = {static_cast<std::uint8_t>(bits ? 129 : 0), static_cast<std::uint8_t>(bits ? 1 : 0),
                                      127, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes.Data()[i], expected[i]) << values[i];
}

}  // namespace objects3dtest
