#pragma once
// One corner of a projected shadow triangle: a point on the terrain and its
// texture coordinate across the shadow square (0..1 both ways). Shadows are
// arrays of these, three per triangle.

struct KesShadowVertex {
    float x;
    float y;
    float z;
    float s;
    float t;
};
