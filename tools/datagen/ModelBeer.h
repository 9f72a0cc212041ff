#pragma once
// The collectible beer: a brown bottle with a label and a red crown cap,
// authored z-up and about 165 units tall. Its node moves it down by half its
// height, so the baked model stands centred on the origin.

#include "ModelScene.h"

class ModelBeer {
public:
    static ModelScene bottle();
};
