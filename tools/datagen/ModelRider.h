#pragma once
// The two orks riding the cow. They are authored in the cow's own frame
// (x forward, y left, z up, hooves on z = 0) so that they sit on its back
// when drawn around the cow's centre with its transform.
//
// Rider 1 (ork_3_anim) sits in front holding the reins and a bugle. Clips:
//   0 pulls back on the brake (frames 0-10), 1 lets go again (10-20),
//   2 waves (20-40), 3 blows the bugle (40-60).
// Rider 2 (ork_2_anim) sits behind, holding on to rider 1. Clips:
//   0 looks around (0-20), 1 cheers and shouts for the honk (20-40).

#include "ModelScene.h"

class ModelRider {
public:
    static ModelScene frontRider();
    static ModelScene backRider();
};
