#pragma once
// The part of the window a stencil shadow pass can change. The volumes reach
// 100000 units away from the light, far past anything they can shade, and
// the pass fills every pixel they cover (on a software renderer a fifth of
// the frame). A pixel's count is not 0 only where what it shows lies inside
// a volume, so the pass is cut to the rectangle of the volumes' swept box,
// step by step along the extrusion, without the steps that are out of view
// or where nothing drawn can be seen (under the ground).

#include <functional>
#include <vector>

// True when nothing drawn inside the world box low..high can be seen from
// the eye.
using KesHiddenBox = std::function<bool(const float eye[3], const float low[3], const float high[3])>;

// The volumes of one group of casters: every silhouette corner lies within
// low..high, and every point of a volume is such a corner plus s times a
// direction within directionLow..directionHigh, s in 0..length.
struct KesVolumeSweep {
    float low[3] = {0.0f, 0.0f, 0.0f};
    float high[3] = {0.0f, 0.0f, 0.0f};
    float directionLow[3] = {0.0f, 0.0f, 0.0f};
    float directionHigh[3] = {0.0f, 0.0f, 0.0f};
    float length = 0.0f;
    bool empty = true;

    // One mesh's volume: its silhouette box and the vector from each near
    // corner to its far corner.
    void add(const float meshLow[3], const float meshHigh[3], const float reach[3]);
};

struct KesWindowRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The window rectangle (within the viewport) outside which no volume of the
// sweeps can change a pixel's count; the whole viewport when that cannot be
// bounded (a swept box reaches the eye). Matrices as GL keeps them.
KesWindowRect shadowScissorRect(const std::vector<KesVolumeSweep>& sweeps, const float modelview[16],
                                const float projection[16], const int viewport[4], const KesHiddenBox& hidden);
