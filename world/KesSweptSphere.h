#pragma once
// A sphere of radius 1 swept from a base point along a velocity against
// triangles and quads, keeping the earliest contact (time along the
// velocity, 0..1, and the touching point). Timing lines go to "time.txt".
// Nothing in the game creates one; the terrain collides through ODE.

#include "KesVector.h"

class KesSweptSphere {
public:
    KesVector basePoint;
    KesVector velocity;
    KesVector spare;
    KesVector hitPoint;
    float nearestTime = 1.0f;
    int flag1 = 0;
    int flag2 = 0;

    void set(KesVector base, KesVector moveVelocity, KesVector spareVector, float startTime);
    void setFlags(int first, int second);

    // Against one triangle whose front (counter-clockwise) faces the velocity.
    void collTriangle(const KesVector& p1, const KesVector& p2, const KesVector& p3);
    // Points 0, 1, 2, 3 as the triangles (0, 1, 2) and (1, 3, 2).
    void collQuad(const KesVector points[4]);
    // 1 when nothing was hit nearer than the start time; otherwise the time
    // and the hit point are handed out and 0 is returned.
    int getResult(float* time, KesVector* point);

    static bool pointInTriangle(const KesVector& point, const KesVector& a, const KesVector& b,
                                const KesVector& c);
    // Smallest positive root of a t^2 + b t + c; false when a is 0 or there
    // is no real root.
    static bool lowestRoot(float a, float b, float c, float* root);

private:
    float startTime = 1.0f;
};
