#pragma once
// One transform line of the object map: how one placed copy of an object
// type is scaled, turned (degrees, each about the copy's own axes, in the
// order x, z, y) and moved from its placement pixel.

struct KesPlacementTransform {
    float scale = 0.0f;
    float rotationX = 0.0f;
    float rotationZ = 0.0f;
    float rotationY = 0.0f;
    float dx = 0.0f;
    float dy = 0.0f;
    float dz = 0.0f;
};
