/*
 * Keeps a rotation matrix, a translation vector and a per-axis scale vector. Each mutator ends by
 * rebuilding the column-major composedMatrix through update(), and multMatrix, transformPoint and
 * applyTo read that matrix. Own-axis turns first carry the axis through the current rotation,
 * while world-axis turns and place() use the axis as given. Writes through the pointers from
 * rotation(), translation(), scale() or glMatrix() reach composedMatrix only at the next update(),
 * which also overwrites anything written through glMatrix().
 */
#include "KesTransform.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const float kAxisX[3] = {1.0f, 0.0f, 0.0f};
const float kAxisY[3] = {0.0f, 1.0f, 0.0f};
const float kAxisZ[3] = {0.0f, 0.0f, 1.0f};

// Every degree angle here goes through this factor, about 0.0174533, which is a little above the
// 0.01745 that KesVector uses.
float toRadians(float degrees)
{
    return static_cast<float>(degrees * 3.14159265 / 180.0);
}

// Only alignTo needs it, to turn the radians from acos back into degrees for rotateZ.
float toDegrees(float radians)
{
    return static_cast<float>(radians * 180.0 / 3.14159265);
}

// Single-precision cosines of unit vectors can land just past +-1, where acos
// gives NaN; clamp them back into its domain.
float safeAcos(float cosine)
{
    return std::acos(std::clamp(cosine, -1.0f, 1.0f));
}

}  // namespace

KesTransform::KesTransform() : scaleVector(1.0f, 1.0f, 1.0f)
{
    update();
}

// setRotationFromRecord does not call update(), so the closing update() is what brings the
// rotation into composedMatrix.
KesTransform::KesTransform(const float placement[7]) : scaleVector(1.0f, 1.0f, 1.0f)
{
    setTranslation(placement);
    setRotationFromRecord(placement + 3);
    update();
}

KesTransform::KesTransform(const float position[3], const float angleAxis[4])
    : scaleVector(1.0f, 1.0f, 1.0f)
{
    setTranslation(position);
    setRotationFromRecord(angleAxis);
    update();
}

KesTransform::KesTransform(const int placement[7]) : scaleVector(1.0f, 1.0f, 1.0f)
{
    float converted[7];
    for (int i = 0; i < 7; ++i)
        converted[i] = static_cast<float>(placement[i]);
    setTranslation(converted);
    setRotationFromRecord(converted + 3);
    update();
}

KesTransform::KesTransform(const int position[3], const int angleAxis[4])
    : translationVector(position), scaleVector(1.0f, 1.0f, 1.0f)
{
    float converted[4];
    for (int i = 0; i < 4; ++i)
        converted[i] = static_cast<float>(angleAxis[i]);
    setRotationFromRecord(converted);
    update();
}

KesTransform::KesTransform(const KesTransform& other)
{
    *this = other;
}

KesTransform& KesTransform::operator=(const KesTransform& other)
{
    rotationMatrix.copyFrom(other.rotationMatrix);
    // The matrix is copied, not rebuilt, so it matches the copied parts only if the source was
    // updated after its last change.
    std::memmove(composedMatrix, other.composedMatrix, sizeof(composedMatrix));
    // set copies x, y and z only, so each vector keeps its own upsideDown flag.
    translationVector.set(other.translationVector);
    scaleVector.set(other.scaleVector);
    return *this;
}

void KesTransform::translate(float x, float y, float z)
{
    translationVector.add(KesVector(x, y, z));
    update();
}

void KesTransform::translate(KesVector v)
{
    translationVector.add(v);
    update();
}

void KesTransform::translate(const float v[3])
{
    translationVector.add(v);
    update();
}

void KesTransform::setTranslation(const float p[3])
{
    translationVector.set(p);
    update();
}

void KesTransform::setTranslation(float x, float y, float z)
{
    translationVector.set(x, y, z);
    update();
}

void KesTransform::setTranslation(KesVector p)
{
    translationVector.set(p);
    update();
}

void KesTransform::setScale(float f)
{
    scaleVector.set(f, f, f);
    update();
}

void KesTransform::scaleBy(float f)
{
    scaleVector *= f;
    update();
}

void KesTransform::rotateX(float degrees)
{
    rotateAboutOwnAxis(kAxisX, degrees);
}

void KesTransform::rotateY(float degrees)
{
    rotateAboutOwnAxis(kAxisY, degrees);
}

void KesTransform::rotateZ(float degrees)
{
    rotateAboutOwnAxis(kAxisZ, degrees);
}

void KesTransform::rotateWorldX(float degrees)
{
    rotateAboutWorldAxis(kAxisX, degrees);
}

void KesTransform::rotateWorldY(float degrees)
{
    rotateAboutWorldAxis(kAxisY, degrees);
}

void KesTransform::rotateWorldZ(float degrees)
{
    rotateAboutWorldAxis(kAxisZ, degrees);
}

void KesTransform::alignTo(KesVector heading)
{
    alignTo(heading, 90.0f);
}

// Yaw about +y so that the own x axis lies along the horizontal part of the
// heading, pitch about the own z axis up or down onto the heading, then roll
// about the heading itself.
void KesTransform::alignTo(KesVector heading, float roll)
{
    // A vertical heading has no horizontal part and normalize leaves it zero, so yaw comes out as
    // -90 degrees and pitch as 90.
    KesVector horizontal(heading.x, 0.0f, heading.z);
    horizontal.normalize();

    // For heading (0,0,1), yaw = -pi/2, c = 0 and s = -1, so the first column becomes (0,0,1), the
    // heading itself.
    float yaw = safeAcos(horizontal.x);
    if (horizontal.z >= 0.0f)
        yaw = -yaw;
    float c = std::cos(yaw);
    float s = std::sin(yaw);
    float* r = rotationMatrix.m;
    std::fill(r, r + 16, 0.0f);
    r[0] = c;
    r[2] = -s;
    r[8] = s;
    r[10] = c;
    r[5] = 1.0f;
    r[15] = 1.0f;

    // The dot product is this cosine only for a unit heading: (3,4,0) clamps to 0 degrees, while
    // (0.6,0.8,0) gives about 53.
    float pitch = toDegrees(safeAcos(horizontal.dot(heading)));
    rotateZ(heading.y > 0.0f ? pitch : -pitch);
    rotateX(roll);
    // A zero pitch and a zero roll both return early without updating, so in that case this call
    // is what refreshes composedMatrix.
    update();
}

void KesTransform::place(const float placement[7])
{
    translationVector.set(placement);
    // The rotation is not reset first, so repeated calls add up their turns.
    rotationMatrix.rotateRadians(placement + 4, toRadians(placement[3]));
    update();
}

void KesTransform::update()
{
    updateWithoutTranslation();
    const float* rot = rotationMatrix.m;
    // The rotation's own translation column is added here, so it has to stay zero for
    // translationVector alone to set the position.
    composedMatrix[12] = translationVector.x + rot[12];
    composedMatrix[13] = translationVector.y + rot[13];
    composedMatrix[14] = translationVector.z + rot[14];
}

void KesTransform::updateWithoutTranslation()
{
    const float* rot = rotationMatrix.m;
    const float scale[3] = {scaleVector.x, scaleVector.y, scaleVector.z};
    // Row r is scaled by scale[r], giving S . R. With scale (2,1,1) and rotation columns (0,1,0)
    // and (-1,0,0), model x maps to (0,1,0) unstretched and model y maps to (-2,0,0).
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r)
            composedMatrix[4 * c + r] = rot[4 * c + r] * scale[r];
        composedMatrix[4 * c + 3] = rot[4 * c + 3];
    }
    for (int i = 12; i < 16; ++i)
        composedMatrix[i] = rot[i];
}

void KesTransform::multMatrix() const
{
    glMultMatrixf(composedMatrix);
}

float* KesTransform::glMatrix()
{
    return composedMatrix;
}

const float* KesTransform::glMatrix() const
{
    return composedMatrix;
}

KesVector KesTransform::getTranslation() const
{
    return translationVector;
}

KesVector* KesTransform::translation()
{
    return &translationVector;
}

const KesVector* KesTransform::translation() const
{
    return &translationVector;
}

KesMatrix* KesTransform::rotation()
{
    return &rotationMatrix;
}

const KesMatrix* KesTransform::rotation() const
{
    return &rotationMatrix;
}

// The argument is ignored.
KesMatrix* KesTransform::rotationData(int)
{
    return &rotationMatrix;
}

KesVector* KesTransform::scale()
{
    return &scaleVector;
}

const KesVector* KesTransform::scale() const
{
    return &scaleVector;
}

float KesTransform::scaleX() const
{
    return scaleVector.x;
}

void KesTransform::transformPoint(float p[3]) const
{
    KesMatrix composed;
    composed.set(composedMatrix);
    composed.transformPoint(p);
}

void KesTransform::applyTo(KesMatrix& q) const
{
    KesMatrix composed;
    composed.set(composedMatrix);
    composed.applyTo(q);
}

// The own axis in world coordinates is the rotation's image of the plain
// axis; turning about it on the left equals turning about the plain axis on
// the right.
void KesTransform::rotateAboutOwnAxis(const float axis[3], float degrees)
{
    // -0.0f also compares equal, and the early return skips update() as well.
    if (degrees == 0.0f)
        return;
    float ownAxis[3] = {axis[0], axis[1], axis[2]};
    rotationMatrix.transformDirection(ownAxis);
    rotationMatrix.rotateRadians(ownAxis, toRadians(degrees));
    update();
}

void KesTransform::rotateAboutWorldAxis(const float axis[3], float degrees)
{
    // There is no zero-angle shortcut here; the turn and update() always run.
    rotationMatrix.rotateRadians(axis, toRadians(degrees));
    update();
}

void KesTransform::setRotationFromRecord(const float angleAxis[4])
{
    // Identity comes first, so a record replaces the orientation rather than adding to it.
    rotationMatrix.setIdentity();
    rotationMatrix.rotateRadians(angleAxis + 1, toRadians(angleAxis[0]));
}
