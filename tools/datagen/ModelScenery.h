#pragma once
// The scenery models: the fir tree with masked leaves, the stone column,
// a root stump with a rock, a group of toadstools and the column end block.
// All are authored z-up with their base on z = 0, in the figures' units
// (the cow is about 205 long): the tree is 950 tall, the column 476.

#include "ModelScene.h"

class ModelScenery {
public:
    static ModelScene tree();
    static ModelScene column();
    static ModelScene roots();
    static ModelScene mushrooms();
    static ModelScene columnEnd();
};
