/*
 * Works out the window rectangle a stencil shadow pass can touch, from each sweep's box of
 * silhouette corners stretched along its range of extrusion directions. The sweep is walked in
 * kStep lengths from the silhouette outwards. Each step's box is projected through projection
 * times modelview; steps outside the view volume, or that the hidden test rejects, add nothing.
 * The remaining corners grow a bound in normalized device units, which is then turned into window
 * pixels.
 */
#include "KesShadowScissor.h"

#include "KesMatrix.h"

#include <algorithm>
#include <cmath>

namespace {

// The length of one step of the sweep, in world units: about half a cell of
// the course, so a step's box lies over few cells.
constexpr float kStep = 25.0f;

struct Box {
    float low[3], high[3];
};

// The swept box for s in s0..s1.
Box stepBox(const KesVolumeSweep& sweep, float s0, float s1)
{
    Box box;
    for (int axis = 0; axis < 3; ++axis) {
        // s times d, for s in s0..s1 and d in directionLow..directionHigh, is extreme at the end
        // values; e.g. s in 0..25 and d in -1..0.5 give offsets -25..12.5.
        const float offsets[4] = {s0 * sweep.directionLow[axis], s0 * sweep.directionHigh[axis],
                                  s1 * sweep.directionLow[axis], s1 * sweep.directionHigh[axis]};
        box.low[axis] = sweep.low[axis] + *std::min_element(offsets, offsets + 4);
        box.high[axis] = sweep.high[axis] + *std::max_element(offsets, offsets + 4);
    }
    return box;
}

struct ClipCorners {
    float c[8][4];
};

// Bit 0 of i picks the high x, bit 1 the high y, bit 2 the high z; the matrix is column-major, so
// clip row r is m[r], m[4+r], m[8+r], m[12+r].
ClipCorners clipCorners(const KesMatrix& toClip, const Box& box)
{
    ClipCorners corners;
    for (int i = 0; i < 8; ++i) {
        const float p[3] = {(i & 1) ? box.high[0] : box.low[0], (i & 2) ? box.high[1] : box.low[1],
                            (i & 4) ? box.high[2] : box.low[2]};
        for (int r = 0; r < 4; ++r)
            corners.c[i][r] = toClip.m[r] * p[0] + toClip.m[4 + r] * p[1] + toClip.m[8 + r] * p[2] + toClip.m[12 + r];
    }
    return corners;
}

// Wholly on the outer side of one of the six planes of the view volume.
bool outsideView(const ClipCorners& corners)
{
    // Only a box lying wholly beyond a single plane counts as out; one that straddles several
    // planes is kept, so the answer errs towards in view.
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            bool allOut = true;
            for (int i = 0; i < 8 && allOut; ++i)
                allOut = side * corners.c[i][axis] > corners.c[i][3];
            if (allOut)
                return true;
        }
    return false;
}

}  // namespace

void KesVolumeSweep::add(const float meshLow[3], const float meshHigh[3], const float reach[3])
{
    // A zero reach gives a zero direction, which leaves the box at the silhouette.
    const float reachLength = std::sqrt(reach[0] * reach[0] + reach[1] * reach[1] + reach[2] * reach[2]);
    for (int axis = 0; axis < 3; ++axis) {
        const float direction = reachLength > 0.0f ? reach[axis] / reachLength : 0.0f;
        // The first mesh sets every bound, and each later mesh only widens them.
        low[axis] = empty ? meshLow[axis] : std::min(low[axis], meshLow[axis]);
        high[axis] = empty ? meshHigh[axis] : std::max(high[axis], meshHigh[axis]);
        directionLow[axis] = empty ? direction : std::min(directionLow[axis], direction);
        directionHigh[axis] = empty ? direction : std::max(directionHigh[axis], direction);
    }
    length = empty ? reachLength : std::max(length, reachLength);
    empty = false;
}

KesWindowRect shadowScissorRect(const std::vector<KesVolumeSweep>& sweeps, const float modelview[16],
                                const float projection[16], const int viewport[4], const KesHiddenBox& hidden)
{
    const KesWindowRect whole{viewport[0], viewport[1], viewport[2], viewport[3]};
    KesMatrix toClip;
    toClip.set(projection);
    KesMatrix view;
    view.set(modelview);
    toClip.multiply(view);
    // The modelview takes the world to the eye, so the translation of its inverse is the eye in
    // world coordinates.
    KesMatrix toWorld = view;
    toWorld.invert();
    const float eye[3] = {toWorld.m[12], toWorld.m[13], toWorld.m[14]};

    // Starting inverted makes left > right after the loop exactly when no step added a corner.
    float left = 2.0f, right = -2.0f, bottom = 2.0f, top = -2.0f;  // normalized device units
    for (const KesVolumeSweep& sweep : sweeps) {
        if (sweep.empty)
            continue;
        // The s0 == 0 term gives a zero-length sweep one step.
        for (float s0 = 0.0f; s0 < sweep.length || s0 == 0.0f; s0 += kStep) {
            // Nothing further on can be seen once the rest of the sweep is out of view.
            if (outsideView(clipCorners(toClip, stepBox(sweep, s0, sweep.length))))
                break;
            const Box box = stepBox(sweep, s0, std::min(s0 + kStep, sweep.length));
            const ClipCorners corners = clipCorners(toClip, box);
            if (outsideView(corners) || hidden(eye, box.low, box.high))
                continue;
            for (const float* c : corners.c) {
                // A corner at or behind the eye's plane has no finite projection.
                if (c[3] <= 1e-3f)
                    return whole;  // reaches the eye's plane: no bound on the window
                left = std::min(left, c[0] / c[3]);
                right = std::max(right, c[0] / c[3]);
                bottom = std::min(bottom, c[1] / c[3]);
                top = std::max(top, c[1] / c[3]);
            }
        }
    }
    // Nothing visible: a zero-size rectangle, so the pass changes no pixel.
    if (left > right || bottom > top)
        return KesWindowRect{viewport[0], viewport[1], 0, 0};
    // Window pixels, one more on each side for the rasterizer's rounding.
    auto toWindow = [](float ndc, int origin, int size) { return float(origin) + (ndc + 1.0f) * 0.5f * float(size); };
    // With origin 0 and width 800, left = -0.5 maps to 200, and so x0 is 199.
    const int x0 = std::max(viewport[0], int(std::floor(toWindow(std::max(left, -1.0f), viewport[0], viewport[2]))) - 1);
    const int x1 = std::min(viewport[0] + viewport[2],
                            int(std::ceil(toWindow(std::min(right, 1.0f), viewport[0], viewport[2]))) + 1);
    const int y0 = std::max(viewport[1], int(std::floor(toWindow(std::max(bottom, -1.0f), viewport[1], viewport[3]))) - 1);
    const int y1 = std::min(viewport[1] + viewport[3],
                            int(std::ceil(toWindow(std::min(top, 1.0f), viewport[1], viewport[3]))) + 1);
    if (x1 <= x0 || y1 <= y0)
        return KesWindowRect{viewport[0], viewport[1], 0, 0};
    return KesWindowRect{x0, y0, x1 - x0, y1 - y0};
}
