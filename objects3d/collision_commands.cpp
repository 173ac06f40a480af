// The collision commands (see collision_commands.h).
#include "objects3d/collision_commands.h"

#include <cstdint>

#include "objects3d/revovavi3d.h"
#include "runtime/engine_singletons.h"
#include "runtime/engine_startup.h"
#include "runtime/numeric_convert.h"

namespace {

constexpr std::uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kYellow = 0x00FFFF;

int Index(BasicNumber v) { return conv::ToInt(static_cast<double>(v)); }
float Coordinate(BasicNumber v) { return conv::ToFloat(static_cast<double>(v)); }
Vector3 Point(BasicNumber x, BasicNumber y, BasicNumber z) { return {Coordinate(x), Coordinate(y), Coordinate(z)}; }

// The colour and line width of a sphere or box the query hit or missed.
std::uint32_t ShapeColour(int hit) { return hit ? kRed : kGreen; }
float ShapeWidth(int hit) { return hit ? 5.0f : 1.0f; }

}  // namespace

// Any nonzero answer of the query counts as a hit, both for the debug colour and for the returned
// 1.
BasicNumber SphereCollision3D(BasicNumber slot, BasicNumber frame, BasicNumber radius, BasicNumber x,
                              BasicNumber y, BasicNumber z) {
    if (!g3D) return 0;
    const Vector3 centre = Point(x, y, z);
    const float r = Coordinate(radius);
    const int hit = g3D->SphereHitsObject(Index(slot), Index(frame), r, centre.x, centre.y, centre.z);
    if (gProjectOptions.debug) g3D->DrawDebugSphere(centre, r, ShapeColour(hit), ShapeWidth(hit));
    return hit ? 1 : 0;
}

BasicNumber BoxCollision3D(BasicNumber slot, BasicNumber frame, BasicNumber x, BasicNumber y, BasicNumber z,
                           BasicNumber width, BasicNumber height) {
    if (!g3D) return 0;
    const Vector3 centre = Point(x, y, z);
    // Width is halved for both horizontal half-axes, and height for the vertical one. Example:
    // width 4 and height 2 give a = (2,0,0), b = (0,0,2) and c = (0,1,0), a 4 by 2 by 4 box.
    const float halfWidth = Coordinate(width) / 2.0f, halfHeight = Coordinate(height) / 2.0f;
    const Vector3 a{halfWidth, 0.0f, 0.0f}, b{0.0f, 0.0f, halfWidth}, c{0.0f, halfHeight, 0.0f};
    const int hit = g3D->BoxHitsObject(Index(slot), Index(frame), centre, a, b, c);
    if (gProjectOptions.debug) g3D->DrawDebugBox(centre, a, b, c, ShapeColour(hit), ShapeWidth(hit));
    return hit ? 1 : 0;
}

BasicNumber RayCollision3D(BasicNumber slot, BasicNumber frame, BasicNumber x, BasicNumber y, BasicNumber z,
                           BasicNumber dx, BasicNumber dy, BasicNumber dz) {
    if (!g3D) return 0;
    const Vector3 origin = Point(x, y, z);
    // The query gets the direction as given. It is normalised afterwards, and only for the debug
    // line.
    Vector3 direction = Point(dx, dy, dz);
    const float p = g3D->RayHitsObject(Index(slot), Index(frame), origin.x, origin.y, origin.z, direction.x,
                                       direction.y, direction.z);
    if (gProjectOptions.debug) {
        // To the crossing, or 1000 along the ray when there is none.
        Normalise(direction);
        const Vector3 end = origin + (p != 0.0f ? p : 1000.0f) * direction;
        const float from[3] = {origin.x, origin.y, origin.z}, to[3] = {end.x, end.y, end.z};
        if (p == 0.0f) g3D->DrawLine(from, to, kRed, 1.0f);
        else g3D->DrawLine(from, to, p > 0.0f ? kGreen : kYellow, 5.0f);
    }
    // The crossing distance is returned exactly as the query gave it.
    return p;
}
