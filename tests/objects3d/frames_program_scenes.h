// What the golden-frame programs of the 3D objects share: the ground they
// clear to, the camera, placing an object on a matrix level of its own, and a
// coloured cube built vertex by vertex.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "gfx2d/commands2d.h"
#include "objects3d/commands3d.h"

namespace framesprogram {

// The whole screen, as big as the engine says it is.
inline void Ground() {
    BasicNumber w = 0, h = 0;
    CmdQueryScreenSize(w, h);
    CmdFillRect(0, 0, w, h, 0x302018);
}

inline void Camera() {
    SetupCamera3D(1, 100, 60);
    LookAt3D(0, 2, 8, 0, 0, 0);
}

// A frame of a slot on a level of its own: moved, scaled, then turned by each
// rotation (angle, axis) in order.
inline void DrawPlaced(int slot, double x, double y, double z, double scale,
                       std::initializer_list<std::array<double, 4>> rotations = {}, int frame = 0) {
    PushMatrix3D();
    MoveMatrix3D(x, y, z);
    ScaleMatrix3D(scale, scale, scale);
    for (const auto& r : rotations) RotateMatrix3D(r[0], r[1], r[2], r[3]);
    DrawObjectFrame3D(slot, frame);
    PopMatrix3D();
}

// A quad as a strip: corners a, b, c, d around it; the strip order is a, b, d, c.
inline void StripQuad(const float (&a)[3], const float (&b)[3], const float (&c)[3], const float (&d)[3],
                      std::uint32_t colour) {
    NewStrip3D();
    AddVertex3D(a[0], a[1], a[2], 0, 0, colour);
    AddVertex3D(b[0], b[1], b[2], 0, 0, colour);
    AddVertex3D(d[0], d[1], d[2], 0, 0, colour);
    AddVertex3D(c[0], c[1], c[2], 0, 0, colour);
}

// A unit cube about the origin, each face its own colour, counter-clockwise
// seen from outside.
inline void BuildCube(int slot) {
    BeginObject3D(slot);
    const float p[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                           {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    const int faces[6][4] = {{4, 5, 6, 7}, {1, 0, 3, 2}, {5, 1, 2, 6}, {0, 4, 7, 3}, {7, 6, 2, 3}, {0, 1, 5, 4}};
    const std::uint32_t colours[6] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF};
    for (int f = 0; f < 6; ++f)
        StripQuad(p[faces[f][0]], p[faces[f][1]], p[faces[f][2]], p[faces[f][3]], colours[f]);
    EndObject3D();
}

}  // namespace framesprogram
