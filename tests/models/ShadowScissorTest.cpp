// The window rectangle of the shadow pass (no window needed): a figure over
// flat ground seen from behind and above, its volume reaching down along
// the light.

#include "KesShadowScissor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const int kViewport[4] = {0, 0, 800, 600};

// gluPerspective and gluLookAt as the race sets them, without GL.
struct View {
    float modelview[16];
    float projection[16];
    View(float eyeY, float eyeZ)
    {
        const float f = 1.0f / std::tan(22.5f * 3.14159265f / 180.0f);
        const float nearPlane = 1.0f, farPlane = 2000.0f;
        const float p[16] = {f / 1.3333f, 0, 0, 0, 0, f, 0, 0, 0, 0, (farPlane + nearPlane) / (nearPlane - farPlane), -1,
                             0, 0, 2 * farPlane * nearPlane / (nearPlane - farPlane), 0};
        std::copy(p, p + 16, projection);
        // Looking from (0, eyeY, eyeZ) at the origin, up +y.
        const float dy = -eyeY, dz = -eyeZ;
        const float length = std::sqrt(dy * dy + dz * dz);
        const float fy = dy / length, fz = dz / length;   // forward (0, fy, fz)
        const float uy = -fz, uz = fy;                     // up, perpendicular to forward
        // Rows: side (1,0,0), up, -forward.
        const float m[16] = {1, 0, 0, 0, 0, uy, -fy, 0, 0, uz, -fz, 0,
                             0, -(uy * eyeY + uz * eyeZ), fy * eyeY + fz * eyeZ, 0};
        std::copy(m, m + 16, modelview);
        modelview[15] = 1.0f;
    }
};

KesVolumeSweep figureAt(float height)
{
    KesVolumeSweep sweep;
    const float low[3] = {-5.0f, height, -5.0f}, high[3] = {5.0f, height + 10.0f, 5.0f};
    const float reach[3] = {0.0f, -5657.0f, 5657.0f};  // away from a light up and behind
    sweep.add(low, high, reach);
    return sweep;
}

bool underFlatGround(const float*, const float*, const float* high) { return high[1] < -1.0f; }
bool nothingHidden(const float*, const float*, const float*) { return false; }

int area(const KesWindowRect& rect) { return rect.width * rect.height; }

}  // namespace

TEST(ShadowScissor, TheGroundCutsTheVolumeToTheFigureAndItsShadow)
{
    const View view(60.0f, -120.0f);
    const std::vector<KesVolumeSweep> sweeps = {figureAt(2.0f)};
    const KesWindowRect cut = shadowScissorRect(sweeps, view.modelview, view.projection, kViewport, underFlatGround);
    const KesWindowRect whole = shadowScissorRect(sweeps, view.modelview, view.projection, kViewport, nothingHidden);
    // The figure stands at the middle of the window; its shadow falls beyond it.
    EXPECT_LE(cut.x, 400);
    EXPECT_GE(cut.x + cut.width, 400);
    EXPECT_LE(cut.y, 300);
    EXPECT_GE(cut.y + cut.height, 300);
    EXPECT_GT(area(cut), 0);
    EXPECT_LT(area(cut), 800 * 600 / 10);
    // Unhidden, the volume reaches on towards the far plane.
    EXPECT_GT(area(whole), area(cut) * 3 / 2);
    EXPECT_LE(whole.x + whole.width, 800);
    EXPECT_GE(whole.y, 0);
}

TEST(ShadowScissor, AVolumeBehindTheEyeCutsNothingAndOneReachingItTakesTheViewport)
{
    const View view(60.0f, -120.0f);
    // Far behind the eye, falling away from it.
    KesVolumeSweep behind;
    const float low[3] = {-5.0f, 200.0f, -400.0f}, high[3] = {5.0f, 210.0f, -390.0f};
    const float away[3] = {0.0f, 5657.0f, -5657.0f};
    behind.add(low, high, away);
    EXPECT_EQ(area(shadowScissorRect({behind}, view.modelview, view.projection, kViewport, nothingHidden)), 0);
    // A figure above the eye whose volume passes through it.
    const std::vector<KesVolumeSweep> over = {figureAt(60.0f + 5657.0f * 0.01f)};
    KesVolumeSweep through = over[0];
    through.low[2] = -125.0f - 57.0f;
    const KesWindowRect rect =
        shadowScissorRect({through}, view.modelview, view.projection, kViewport, nothingHidden);
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 0);
    EXPECT_EQ(rect.width, 800);
    EXPECT_EQ(rect.height, 600);
}
