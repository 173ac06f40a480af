// Matrix4f: the single-precision 4 x 4 matrix of the 3D objects.
//
// Sixteen floats in column-major order as in OpenGL: element (row r, column c)
// is m[c * 4 + r], the translation is in m[12], m[13] and m[14], and a point is
// transformed as a column vector (M x p).  The matrix levels of the 3D context
// (matrix_level.h) fold their records into one with these products, and the
// collision queries bring their shapes into object space with InvertRigid.
#pragma once

struct Matrix4f {
    float m[16];

    static Matrix4f Identity();
    // The ordinary product this x b, summed in single precision.
    Matrix4f operator*(const Matrix4f& b) const;
    bool operator==(const Matrix4f& b) const;

    // Replaces the matrix by the inverse of a rotation-plus-translation: the
    // 3 x 3 block transposed, the translation rotated back and negated, the
    // last row (0, 0, 0, 1).  A scale is not undone.
    void InvertRigid();
    // p := M x p (the point's w taken as 1).
    void TransformPoint(float (&p)[3]) const;
};

// The rotation of `angle` degrees about the axis (x, y, z): the plain x, y or z
// rotation when only one component is nonzero (only its sign counts), else the
// rotation about the normalised axis.  False (and out untouched) when the
// axis is shorter than 0.0001.
bool RotationMatrix(float angle, float x, float y, float z, Matrix4f& out);
