#pragma once
// One placed scenery copy of a model, as the model drawing sees it: its
// placement and whether each player is near enough for it to be drawn.

#include "KesTransform.h"

class KesObject;

class KesPlacedObject {
public:
    unsigned char near1 = 1;  // drawn in player 1's view while set
    unsigned char near2 = 1;  // drawn in player 2's view while set
    float baseHeight = 0.0f;
    float position[3] = {0.0f, 0.0f, 0.0f};
    KesTransform transform;
    KesObject* model = nullptr;  // not owned

    KesPlacedObject() = default;
    explicit KesPlacedObject(KesObject* copiedModel) : model(copiedModel) {}

    void multMatrix() const { transform.multMatrix(); }
};
