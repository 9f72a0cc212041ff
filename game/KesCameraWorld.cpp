// The camera's link to the course: kept apart so that the camera's own rules
// can be used and tested without the world.
#include "KesCamera.h"

#include "KesWorld.h"

void KesCamera::follow(KesWorld* world)
{
    if (!world) {
        follow(GroundClearance());
        return;
    }
    follow([world](KesCamera* camera) { return world->keepAboveGround(camera); });
}
