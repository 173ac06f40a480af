// The projection matrix and the modelview stack of the render context, in the
// manner of a fixed-function GL: the 2D viewport sets an orthographic
// projection, the 3D camera a perspective one and a camera matrix, and each 3D
// object is bracketed by push, multiply and pop.  Floats from callers are
// converted once (times 65536, truncated); everything after that is 16.16 with
// 64-bit products summed and shifted once.
#pragma once

#include "softrender/fixed_math.h"
#include "softrender/render_context.h"

namespace swr {

// A x B: each element the sum of four 64-bit products, shifted right by 16.
Matrix MultiplyMatrices(const Matrix& a, const Matrix& b);
Matrix IdentityMatrix();

// Copies the current level one up and makes it current; a push past the 16th
// level is ignored.
void PushMatrix();
// Makes the level below current; nothing at level 0.
void PopMatrix();
void LoadIdentity();
// current := current x M, M given as 16 floats in GL column-major order.
void MultMatrix(const float* m);
// current := the camera matrix (replaces the level).
void LookAt(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ, float upX, float upY,
            float upZ);
// The projection is replaced, never multiplied.
void Ortho(std::int32_t left, std::int32_t right, std::int32_t bottom, std::int32_t top, float nearValue,
           float farValue);
void Frustum(float left, float right, float bottom, float top, float nearValue, float farValue);
// Vertical field of view in degrees.
void Perspective(float fieldOfView, float aspect, float nearValue, float farValue);

// The builders, on 16.16 arguments.  A pair of equal opposite planes gives 0 in
// the elements that would divide by their distance.
Matrix BuildOrthoMatrix(Fixed left, Fixed right, Fixed bottom, Fixed top, Fixed nearValue, Fixed farValue);
Matrix BuildFrustumMatrix(Fixed left, Fixed right, Fixed bottom, Fixed top, Fixed nearValue, Fixed farValue);
// The identity when near equals far, the half angle's sine is 0 or aspect is 0.
Matrix BuildPerspectiveMatrix(Fixed fieldOfView, Fixed aspect, Fixed nearValue, Fixed farValue);

}  // namespace swr
