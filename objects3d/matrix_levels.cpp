// The matrix stack of the 3D context (see revovavi3d.h).
//
// A level records what the program gives it (a translation, a scale, up to 16
// rotations and 16 whole matrices) and folds the record into `combined` only
// when an object is drawn or tested: combined x stored matrices x translation
// x the rotations, the first given innermost, x scale.  Move, scale and push
// rebuild a level from its parent; rotations and matrices are added after them.
// A rotation or matrix added after the level was folded clears `valid` without
// rebuilding from the parent, so the next fold applies the whole record again
// on top of the previous result: programs rotate a level once per draw.
#include <cstdint>

#include "objects3d/revovavi3d.h"
#include "runtime/array/num_array.h"

namespace {

Matrix4f Translation(const float (&t)[3]) {
    Matrix4f m = Matrix4f::Identity();
    m.m[12] = t[0], m.m[13] = t[1], m.m[14] = t[2];
    return m;
}

Matrix4f Scaling(const float (&s)[3]) {
    Matrix4f m = Matrix4f::Identity();
    m.m[0] = s[0], m.m[5] = s[1], m.m[10] = s[2];
    return m;
}

// The current level with the parent's combined matrix (the identity at level
// 0) and no rotations or matrices, to be folded again.
MatrixLevel& RebuildFromParent(Revovavi3D& context) {
    MatrixLevel& level = context.CurrentLevel();
    const int parent = context.stackIndex - 1;
    level.combined = parent >= 0 ? context.levels[parent].combined : Matrix4f::Identity();
    level.valid = 0;
    level.rotationCount = 0;
    level.storedCount = 0;
    return level;
}

}  // namespace

void Revovavi3D::UpdateMatrix() {
    MatrixLevel& level = CurrentLevel();
    if (level.valid) return;
    Matrix4f c = level.combined;
    for (std::int32_t k = 0; k < level.storedCount; ++k) c = c * level.stored[k];
    const float* t = level.translation;
    if (t[0] != 0.0f || t[1] != 0.0f || t[2] != 0.0f) c = c * Translation(level.translation);
    for (std::int32_t i = level.rotationCount - 1; i >= 0; --i) {
        const float* r = level.rotations[i];
        Matrix4f rotation;
        if (RotationMatrix(r[0], r[1], r[2], r[3], rotation)) c = c * rotation;
    }
    const float* s = level.scale;
    if (s[0] != 1.0f || s[1] != 1.0f || s[2] != 1.0f) c = c * Scaling(level.scale);
    level.combined = c;
    level.valid = 1;
}

void Revovavi3D::PushMatrix() {
    if (stackIndex >= kLevelCount - 1) return;
    UpdateMatrix();
    const Matrix4f parent = levels[stackIndex].combined;
    ++stackIndex;
    levels[stackIndex].Reset(parent);
}

void Revovavi3D::PopMatrix() {
    if (stackIndex > 0) {
        --stackIndex;
        return;
    }
    ResetStack();
}

void Revovavi3D::ResetStack() {
    while (stackIndex > 0) --stackIndex;
    stackIndex = 0;
    levels[0].Reset(Matrix4f::Identity());
}

void Revovavi3D::MoveMatrix(float x, float y, float z) {
    MatrixLevel& level = RebuildFromParent(*this);
    level.translation[0] = x, level.translation[1] = y, level.translation[2] = z;
}

void Revovavi3D::ScaleMatrix(float x, float y, float z) {
    MatrixLevel& level = RebuildFromParent(*this);
    level.scale[0] = x, level.scale[1] = y, level.scale[2] = z;
}

void Revovavi3D::RotateMatrix(float angle, float x, float y, float z) {
    MatrixLevel& level = CurrentLevel();
    level.valid = 0;
    if (level.rotationCount >= MatrixLevel::kMaxRotations) return;
    float* r = level.rotations[level.rotationCount++];
    r[0] = angle, r[1] = x, r[2] = y, r[3] = z;
}

void Revovavi3D::AppendMatrix(NumArray& array) {
    if (array.Size(0) != 16 || array.Size(1) != 0) return;
    Matrix4f m;
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(array.At(i, 0, 0, 0));
    MatrixLevel& level = CurrentLevel();
    level.valid = 0;
    if (level.storedCount >= MatrixLevel::kMaxStored) return;
    level.stored[level.storedCount++] = m;
}
