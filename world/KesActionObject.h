#pragma once
// One collectible copy of a model (a beer), as the model drawing sees it: its
// placement and whether it is drawn in each player's view.

#include "KesTransform.h"

class KesObject;

class KesActionObject {
public:
    int active = 0;
    int visible1 = 0;  // drawn in player 1's view while nonzero
    int visible2 = 0;  // drawn in player 2's view while nonzero
    KesTransform transform;
    KesObject* model = nullptr;  // not owned

    KesActionObject() = default;
    explicit KesActionObject(KesObject* copiedModel) : model(copiedModel) {}

    void multMatrix() const { transform.multMatrix(); }
};
