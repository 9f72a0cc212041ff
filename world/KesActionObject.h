#pragma once
// One collectible beer: a copy of the beer model with its own placement and
// the flags the model drawing reads to decide whether it is drawn in each
// player's view. The beer manager (KesManageActionObject) makes, spins and
// collects them; the beer model's actionObjects list refers to the same
// objects without owning them.
//
// Header only, so that the model drawing links without the world library.

#include "KesTransform.h"

class KesObject;

class KesActionObject {
public:
    int active = 0;    // collectable while nonzero; only these spin and are tested
    int visible1 = 0;  // drawn in player 1's view while nonzero
    int visible2 = 0;  // drawn in player 2's view while nonzero
    bool inView = true;  // false while the view being drawn cannot show it
    KesTransform transform;
    KesObject* model = nullptr;  // not owned

    KesActionObject() = default;
    explicit KesActionObject(KesObject* beerModel) : model(beerModel) {}
    KesActionObject(const KesActionObject&) = delete;
    KesActionObject& operator=(const KesActionObject&) = delete;

    void multMatrix() const { transform.multMatrix(); }
};
