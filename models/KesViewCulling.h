#pragma once
// The placed scenery copies and the beers outside the current view are left
// out of the batch draws: the renderer would transform and clip every one
// of them for no pixel. Each copy is tested by a sphere around its model as
// the copy places it, against the six planes of the view volume that GL's
// current model-view and projection matrices make.

#include <vector>

class KesObject;

class KesViewFrustum {
public:
    // The planes of the current GL matrices (model-view times projection).
    static KesViewFrustum fromGl();
    // The planes of clip = projection . modelview, both as GL keeps them.
    KesViewFrustum(const float modelview[16], const float projection[16]);

    // True when the sphere lies wholly outside one of the planes.
    bool sphereOutside(const float centre[3], float radius) const;
    // True when the box low..high lies wholly outside one of the planes.
    bool boxOutside(const float low[3], const float high[3]) const;

private:
    float planes[6][4];  // a x + b y + c z + d >= 0 inside, (a, b, c) unit length
};

// Marks every placed and collectible copy of the models in or out of the
// view (the flag the batch draws read); markAllInView puts them all back in.
void markCopiesInView(const std::vector<KesObject*>& models, const KesViewFrustum& frustum);
void markAllCopiesInView(const std::vector<KesObject*>& models);
