// Collision geometry: the tests of one shape against one triangle (or
// polygon) that the collision queries of the 3D context run for every
// triangle of an object, and a few relatives of the same family.
//
// They know nothing of meshes, slots or matrices: every argument is a point or
// vector in one common space (the queries pass object-space values).  All
// arithmetic is single precision in the order written in collision_geometry.cpp;
// the small thresholds (1e-7 for a squared length, 1e-8 for a length or a
// product of lengths) are compared in double.  A triangle is three consecutive
// Vector3 values, a polygon n of them.
//
// Degenerate input is a miss, never an error: a zero-area triangle for the
// ray, a line parallel to the plane, a zero-length edge (its closest point is
// its first end).  A NaN anywhere in the box, ray or cone tests' inputs is a
// miss too; elsewhere NaN compares false and so misses (or is "outside").
#pragma once

#include "objects3d/vector3.h"

// 1 when the box (centre, half-axis vectors a, b, c, not necessarily
// axis-aligned) overlaps the triangle, 0 when one of the 13 candidate axes
// separates them: a, b, c, the triangle's normal, then a, b and c crossed with
// each edge.  Touching counts as overlapping.
int BoxOverlapsTriangle(const Vector3& centre, const Vector3& a, const Vector3& b, const Vector3& c,
                        const Vector3& v0, const Vector3& v1, const Vector3& v2);

// 1 when the sphere comes closer than `radius` to the triangle: its centre is
// nearer the plane than the radius and either projects into the triangle or
// lies nearer than the radius to an edge.  `count` is always 3.
int SphereHitsTriangle(const Vector3* triangle, const Vector3& centre, int count, float radius);

// The parameter r of the crossing of the line O + r (T - O) with the
// triangle, edges and corners included; 0 when the line misses it, is
// parallel to it, or crosses exactly at O.  r is negative behind O.
float RayHitsTriangle(const Vector3* triangle, const Vector3& origin, const Vector3& second);

// 1 when the cone (unit axis, apex, cosine of the half angle; one nappe,
// unbounded) reaches the triangle: a corner inside, an edge through it, or
// the axis through the face ahead of the apex.  The angle acts through its
// squared cosine, so a half angle h and 180 - h give the same cone.  A zero
// axis is no cone: a miss.
int ConeHitsTriangle(const Vector3& axis, const Vector3& apex, float cosHalfAngle, const Vector3* triangle);

// 1 when the point, in the polygon's plane, lies inside it: the angles the
// edges subtend sum to at least 0.99 x 2 pi.  A point on a corner is outside.
int PointInPolygon(const Vector3& point, const Vector3* vertices, int count);

// distance = n.p - n.q; 1 when |distance| < tolerance, else 2 when it is above
// the tolerance (in front), else 0.
int ClassifyPointPlane(const Vector3& point, const Vector3& normal, const Vector3& planePoint, float tolerance,
                       float& distance);

// 1 when the segment a-b crosses the plane of the polygon's first three
// vertices at a point inside the polygon.  Fewer than 3 vertices: 0.
int SegmentHitsPolygon(const Vector3* vertices, const Vector3& a, const Vector3& b, int count);

// The point where the line through q1 and q2 meets the plane n.x + d = 0
// (q1 when the line is parallel to it), written to out.
Vector3& LinePlaneIntersection(Vector3& out, const Vector3& normal, const Vector3& q1, const Vector3& q2, float d);

// The point of segment a-b nearest to p, written to out; a when the segment is
// shorter than the length threshold.
Vector3& ClosestPointOnSegment(Vector3& out, const Vector3& a, const Vector3& b, const Vector3& p);

// 1 when some edge of the polygon comes closer than `radius` to the centre.
int SphereTouchesPolygonEdges(const Vector3& centre, const Vector3* vertices, int count, float radius);
