#pragma once
// One placed scenery copy of a model: its placement, whether each player is
// near enough for it to be drawn and collided, and its ODE collision box.
//
// The model drawing only reads the fields and calls multMatrix, so those
// stay inline here: drawing needs neither the world library nor ODE. The box
// is made by createGeom and released through the function stored with it.

#include "KesTransform.h"
#include "KesVector.h"

struct dxGeom;  // ODE's geom; dGeomID is dxGeom*
class KesInstance;
class KesObject;

class KesPlacedObject {
public:
    // Only copies within this distance of a player are drawn in its view.
    static constexpr float kNearSquared = 4000000.0f;
    // Only copies within about 89 units are collided with the player.
    static constexpr float kCollideSquared = 8000.0f;

    unsigned char near1 = 1;  // drawn in player 1's view while set
    unsigned char near2 = 1;  // drawn in player 2's view while set
    bool inView = true;       // false while the view being drawn cannot show it
    float baseHeight = 0.0f;  // ground height at the placement pixel
    float position[3] = {0.0f, 0.0f, 0.0f};  // the translation, taken by createGeom
    KesTransform transform;
    dxGeom* box = nullptr;       // owned; null until createGeom
    KesObject* model = nullptr;  // not owned

    KesPlacedObject() = default;
    explicit KesPlacedObject(KesObject* copiedModel) : model(copiedModel) {}
    ~KesPlacedObject()
    {
        if (box != nullptr && releaseBox != nullptr)
            releaseBox(box);
    }
    KesPlacedObject(const KesPlacedObject&) = delete;
    KesPlacedObject& operator=(const KesPlacedObject&) = delete;

    // The collision box: sides size*0.08, size*0.08 and the model's depth
    // (z extent) * 0.08 + 200 along its own x, y and z, centred 70 below
    // the copy's position, turned like the copy.
    void createGeom(float size);

    void updateNear1(KesVector playerPosition);
    void updateNear2(KesVector playerPosition);
    void resetNear()
    {
        near1 = 1;
        near2 = 1;
    }

    // Near test, then (when close) playerSphere against the box. On contact
    // the player loses speed and is turned along the surface, and *impact is
    // lowered by the head-on share of its speed; true then.
    bool collide1(dxGeom* playerSphere, KesInstance* player, KesVector playerPosition, KesVector* newDirection,
                  float* impact);
    bool collide2(dxGeom* playerSphere, KesInstance* player, KesVector playerPosition, KesVector* newDirection,
                  float* impact);

    void multMatrix() const { transform.multMatrix(); }

private:
    bool collide(unsigned char& nearFlag, dxGeom* playerSphere, KesInstance* player, KesVector playerPosition,
                 KesVector* newDirection, float* impact);
    float squaredDistanceTo(const KesVector& point) const;

    void (*releaseBox)(dxGeom*) = nullptr;
};
