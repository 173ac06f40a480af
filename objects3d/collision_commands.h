// The collision commands of the BASIC program: a sphere, a box or a ray
// against one animation frame of the object in a slot, under the current
// matrix level (see the queries in revovavi3d.h).
//
// Slots and frames are converted toward zero to int, coordinates rounded to
// float.  With the project's debug option on, each command also draws the
// shape it tested in world space, coloured by the result (0xBBGGRR): the
// sphere and the box red (0x0000FF) with width 5 on a hit, green (0x00FF00)
// with width 1 on a miss; the ray from its origin to the crossing (or 1000
// along it when it crosses nothing), green with width 5 for a crossing in
// front, yellow (0x00FFFF) with width 5 for one behind, red with width 1 for
// none.  The drawing members are empty on the handheld and the pocket device.
// Without a 3D context every command answers 0.
#pragma once

#include "config/build_constants.h"

// 1 when the sphere of the radius around (x, y, z) touches the object, else 0.
BasicNumber SphereCollision3D(BasicNumber slot, BasicNumber frame, BasicNumber radius, BasicNumber x,
                              BasicNumber y, BasicNumber z);
// 1 when the box centred at (x, y, z), width x height x width with its edges
// along the world axes, overlaps the object, else 0.
BasicNumber BoxCollision3D(BasicNumber slot, BasicNumber frame, BasicNumber x, BasicNumber y, BasicNumber z,
                           BasicNumber width, BasicNumber height);
// The distance from (x, y, z) along the direction (dx, dy, dz) to the nearest
// crossing with the object in front; when there is none, the nearest one
// behind, negative; 0 when the ray crosses nothing.
BasicNumber RayCollision3D(BasicNumber slot, BasicNumber frame, BasicNumber x, BasicNumber y, BasicNumber z,
                           BasicNumber dx, BasicNumber dy, BasicNumber dz);
