#pragma once
// The players' mount, a cow, and the ghost: the same cow, reduced and
// untextured. Both are authored standing on z = 0, facing +x, about 205
// units long; the figure frame of the game (x forward, z down) is applied
// before they are written.

#include "ModelScene.h"

class ModelMount {
public:
    static ModelScene mount();
    static ModelScene ghost();

    // Where the riders sit: the height of the cow's back.
    static constexpr float kBackHeight = 106.0f;
};
