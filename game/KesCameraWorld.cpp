// The camera's link to the course: kept apart so that the camera's own rules
// can be used and tested without the world. The world's camera forms of its
// ground queries only forward the eye and are defined here, so that the world
// never needs the camera's header.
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

int KesWorld::keepAboveGround(KesCamera* camera)
{
    return keepAboveGround(camera->position());
}

int KesWorld::findGroundPoint(KesCamera* camera, KesVector* point)
{
    return findGroundPoint(camera->position(), point);
}
