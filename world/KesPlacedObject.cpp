#include "KesPlacedObject.h"

#include "KesInstance.h"
#include "KesObject.h"
#include "KesOde.h"

#include <ode/ode.h>

#include <algorithm>
#include <cmath>

namespace {

// Box sides per unit of size, and the slack added along the long axis.
constexpr float kBoxScale = 0.08f;
constexpr float kBoxLengthExtra = 200.0f;
// The box hangs this far below the copy's position.
constexpr float kBoxDrop = 70.0f;

// Per contact: speed lost and impact per unit of speed, both by the share
// of the velocity that runs into the box; the speed a hit never goes below.
constexpr float kSpeedLoss = 5.0f;
constexpr float kImpactPerSpeed = 1.3f;
constexpr float kMinimumSpeed = 10.0f;

constexpr int kMaxContacts = 5;

void destroyGeom(dxGeom* geom)
{
    dGeomDestroy(geom);
}

// KesMatrix keeps columns; ODE wants the 3x3 rotation row by row, each row
// padded to four.
void toOdeRotation(const KesMatrix& rotation, dMatrix3 out)
{
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            out[4 * row + column] = rotation.m[4 * column + row];
        out[4 * row + 3] = 0;
    }
}

}  // namespace

void KesPlacedObject::createGeom(float size)
{
    initOdeOnce();
    toArray(transform.getTranslation(), position);

    KesVector low, high;
    if (model != nullptr)
        model->getBoundingBox(low, high);
    if (box != nullptr && releaseBox != nullptr)
        releaseBox(box);
    const float side = size * kBoxScale;
    const float length = (high.z - low.z) * kBoxScale + kBoxLengthExtra;
    box = dCreateBox(nullptr, side, side, length);
    releaseBox = destroyGeom;
    dGeomSetPosition(box, position[0], position[1] - kBoxDrop, position[2]);
    dMatrix3 rotation;
    toOdeRotation(*transform.rotation(), rotation);
    dGeomSetRotation(box, rotation);
}

float KesPlacedObject::squaredDistanceTo(const KesVector& point) const
{
    return point.distanceSquared(position);
}

void KesPlacedObject::updateNear1(KesVector playerPosition)
{
    near1 = squaredDistanceTo(playerPosition) < kNearSquared;
}

void KesPlacedObject::updateNear2(KesVector playerPosition)
{
    near2 = squaredDistanceTo(playerPosition) < kNearSquared;
}

bool KesPlacedObject::collide1(dxGeom* playerSphere, KesInstance* player, KesVector playerPosition,
                               KesVector* newDirection, float* impact)
{
    return collide(near1, playerSphere, player, playerPosition, newDirection, impact);
}

bool KesPlacedObject::collide2(dxGeom* playerSphere, KesInstance* player, KesVector playerPosition,
                               KesVector* newDirection, float* impact)
{
    return collide(near2, playerSphere, player, playerPosition, newDirection, impact);
}

bool KesPlacedObject::collide(unsigned char& nearFlag, dxGeom* playerSphere, KesInstance* player,
                              KesVector playerPosition, KesVector* newDirection, float* impact)
{
    const float d2 = squaredDistanceTo(playerPosition);
    if (d2 >= kNearSquared) {
        nearFlag = 0;
        return false;
    }
    nearFlag = 1;
    if (d2 >= kCollideSquared || box == nullptr)
        return false;
    dContactGeom contacts[kMaxContacts];
    // The sphere first: the normal then points from the box toward it.
    if (dCollide(playerSphere, box, kMaxContacts, contacts, sizeof(dContactGeom)) == 0)
        return false;

    const KesVector normal(float(contacts[0].normal[0]), float(contacts[0].normal[1]),
                           float(contacts[0].normal[2]));
    const float g = player->direction.dot(normal);
    const float headOn = std::fabs(g);
    *impact -= headOn * player->speed * kImpactPerSpeed;
    player->speed = std::max(player->speed - headOn * kSpeedLoss, kMinimumSpeed);
    KesVector along = player->direction - normal * g;
    along.normalize();
    newDirection->set(along);
    player->direction.set(along);
    return true;
}
