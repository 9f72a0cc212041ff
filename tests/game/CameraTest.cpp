// The follow camera: distance and height behind the target, the mouse orbit,
// the terrain clearance (a stand-in and the real course), the up vector of a
// vertical view, the free-flying operations and the look-at handed to GL.

#include "KesCamera.h"
#include "KesInstance.h"
#include "KesWorld.h"
#include "TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kTolerance = 1e-5f;

void expectVector(const KesVector& v, float x, float y, float z, const char* what = "",
                  float tolerance = kTolerance)
{
    EXPECT_NEAR(v.x, x, tolerance) << what;
    EXPECT_NEAR(v.y, y, tolerance) << what;
    EXPECT_NEAR(v.z, z, tolerance) << what;
}

// Turns in degrees use the game's factor 0.01745, a little off a right angle.
constexpr float kDegreeTolerance = 0.01f;

KesVector unit(float x, float y, float z)
{
    KesVector v(x, y, z);
    v.normalize();
    return v;
}

void expectUnitAndFinite(const KesVector& v, const char* what)
{
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << what;
    EXPECT_NEAR(v.length(), 1.0f, kTolerance) << what;
}

// A mount at a position, moving along a heading at a speed.
struct Target {
    KesInstance instance;
    Target(float x, float y, float z, KesVector heading, float speed = 0.0f)
    {
        instance.transform.setTranslation(x, y, z);
        instance.direction = heading;
        instance.speed = speed;
    }
};

const KesCamera::GroundClearance kNoClearance;

}  // namespace

TEST(Camera, ConstructionAndResetValues)
{
    KesCamera camera;
    expectVector(camera.eye, 0, 0, 0);
    expectVector(camera.viewDirection, 0, 0, -100);
    expectVector(camera.upDirection, 0, 1, 0);
    EXPECT_FLOAT_EQ(camera.heightFactor, -0.8f);
    EXPECT_EQ(camera.yaw, 0.0f);
    EXPECT_EQ(camera.target, nullptr);

    Target mount(5, 6, 7, KesVector(1, 0, 0), 2.0f);
    camera.setTarget(&mount.instance);
    camera.setMouseOrbit(10, 20);
    camera.follow(kNoClearance);
    camera.reset();
    expectVector(camera.eye, 0, 0, 0);
    expectVector(camera.direction(), 0, 0, -100);
    expectVector(camera.up(), 0, 1, 0);
    EXPECT_FLOAT_EQ(camera.heightFactor, -0.8f);
    EXPECT_EQ(camera.yaw, 0.0f);
    EXPECT_EQ(camera.target, &mount.instance);  // reset keeps the target
    EXPECT_EQ(&camera.position(), &camera.eye);
}

TEST(Camera, MouseOrbit)
{
    const struct {
        float mouseX, mouseY, yaw, heightFactor;
    } cases[] = {
        {400, 300, 0, 0}, {0, 0, 200, 3}, {800, 500, -200, -1}, {800, 400, -200, -1}, {123, 250, 138.5f, 0.5f},
    };
    for (const auto& c : cases) {
        KesCamera camera;
        camera.setMouseOrbit(c.mouseX, c.mouseY);
        EXPECT_NEAR(camera.yaw, c.yaw, kTolerance) << c.mouseX << ", " << c.mouseY;
        EXPECT_NEAR(camera.heightFactor, c.heightFactor, kTolerance) << c.mouseX << ", " << c.mouseY;
    }
}

TEST(Camera, DistanceGrowsWithSpeedFromFiftyToAHundred)
{
    const struct {
        float speed, distance;
    } cases[] = {{0, 50}, {1, 70}, {2.5f, 100}, {70, 100}, {-5, 50}};
    for (const auto& c : cases) {
        Target mount(100, 50, 200, KesVector(0, 0, 1), c.speed);
        KesCamera camera;
        camera.setTarget(&mount.instance);
        camera.heightFactor = -1.0f;  // level with the target
        camera.follow(kNoClearance);
        expectVector(camera.eye, 100, 50, 200 - c.distance, "eye");
        expectVector(camera.viewDirection, 0, 0, 1, "view");
        expectVector(camera.upDirection, 0, 1, 0, "up");
    }
}

TEST(Camera, FollowsBehindAndAboveWithTheUpVectorLeaningForward)
{
    Target mount(10, 20, 30, KesVector(0, 0, 1));
    KesCamera camera;
    camera.setTarget(&mount.instance);
    camera.follow(kNoClearance);
    expectVector(camera.eye, 10, 25, -20, "eye 50 behind, 5 above");
    const KesVector view = unit(0, -5, 50);
    expectVector(camera.viewDirection, view.x, view.y, view.z, "view");
    // (|y| x / h, h, |y| z / h) normalised: perpendicular to the view here.
    expectVector(camera.upDirection, 0, view.z, -view.y, "up");

    // Looking up at a target above leans the up vector forward as well.
    camera.heightFactor = -3.0f;
    camera.follow(kNoClearance);
    EXPECT_GT(camera.viewDirection.y, 0.0f);
    EXPECT_GT(camera.upDirection.z, 0.0f);
    expectUnitAndFinite(camera.upDirection, "up");

    // The yaw turns the camera about the target; mouse at (400, 300) puts the
    // eye half the distance above it.
    camera.setMouseOrbit(400 - 180, 300);  // yaw 90
    camera.follow(kNoClearance);
    EXPECT_NEAR(camera.eye.x, 10 - 50, 1e-3f);  // the game's degree factor is 0.01745
    EXPECT_NEAR(camera.eye.y, 20 + 25, 1e-3f);
    EXPECT_NEAR(camera.eye.z, 30, 0.05f);

    // Only the heading's horizontal part counts: a steep descent comes closer.
    mount.instance.direction = KesVector(0.0f, -0.8f, 0.6f);
    camera.yaw = 0.0f;
    camera.heightFactor = -0.8f;
    camera.follow(kNoClearance);
    expectVector(camera.eye, 10, 25, 30 - 30, "eye");
}

TEST(Camera, TerrainClearanceRecomputesTheViewFromTheRaisedEye)
{
    Target mount(0, 0, 0, KesVector(1, 0, 0));
    KesCamera camera;
    camera.setTarget(&mount.instance);
    KesCamera* asked = nullptr;
    camera.follow([&](KesCamera* c) {
        asked = c;
        c->position().y = 40.0f;
        return 1;
    });
    EXPECT_EQ(asked, &camera);
    expectVector(camera.eye, -50, 40, 0, "eye lifted");
    const KesVector view = unit(50, -40, 0);
    expectVector(camera.viewDirection, view.x, view.y, view.z, "view from the raised eye");
    expectUnitAndFinite(camera.upDirection, "up");

    // Not lifted: the view stays the one behind the target.
    camera.follow([](KesCamera*) { return 0; });
    const KesVector behind = unit(50, -5, 0);
    expectVector(camera.viewDirection, behind.x, behind.y, behind.z, "view");
}

TEST(Camera, KeptAboveTheCourse)
{
    // A flat course at height 100, 450 x 450 units.
    std::vector<float> grid(10 * 10, 100.0f);
    KesWorld world;
    ASSERT_EQ(world.buildTerrain(grid.data(), 10, 10), 0);

    Target low(210, 103, 235, KesVector(0, 0, 1));  // eye would be 108: lifted to 110
    KesCamera camera;
    camera.setTarget(&low.instance);
    camera.follow(&world);
    expectVector(camera.eye, 210, 110, 185, "eye 10 above the ground");
    const KesVector view = unit(0, -7, 50);
    expectVector(camera.viewDirection, view.x, view.y, view.z, "view");

    Target high(210, 200, 235, KesVector(0, 0, 1));
    camera.setTarget(&high.instance);
    camera.follow(&world);
    expectVector(camera.eye, 210, 205, 185, "high enough already");

    camera.setTarget(&low.instance);
    camera.follow(static_cast<KesWorld*>(nullptr));  // no course: no clearance
    expectVector(camera.eye, 210, 108, 185, "eye");
}

TEST(Camera, VerticalViewKeepsAFiniteUpVector)
{
    Target mount(0, 0, 0, KesVector(0, 0, 1));
    KesCamera camera;
    camera.setTarget(&mount.instance);
    camera.follow(kNoClearance);
    const KesVector before = camera.upDirection;

    // Falling straight down: the view has no horizontal part, the previous
    // up vector serves.
    mount.instance.direction = KesVector(0, -1, 0);
    camera.follow(kNoClearance);
    expectVector(camera.viewDirection, 0, -1, 0, "view");
    expectVector(camera.upDirection, before.x, before.y, before.z, "previous up");

    // A fresh camera has only a vertical up vector: a fixed horizontal one.
    KesCamera fresh;
    fresh.setTarget(&mount.instance);
    fresh.follow(kNoClearance);
    expectVector(fresh.upDirection, 0, 0, 1, "fallback up");

    // Level with a target whose heading is vertical: no view at all, still a
    // usable up vector; and an eye lifted straight above the target.
    fresh.heightFactor = -1.0f;
    fresh.follow(kNoClearance);
    expectUnitAndFinite(fresh.upDirection, "up without a view");
    mount.instance.direction = KesVector(0, 0, 1);
    fresh.follow([](KesCamera* c) {
        c->position().set(0.0f, 10.0f, 0.0f);
        return 1;
    });
    expectVector(fresh.viewDirection, 0, -1, 0, "straight down");
    expectUnitAndFinite(fresh.upDirection, "up");
}

TEST(Camera, WithoutTargetNothingMoves)
{
    KesCamera camera;
    camera.set(1, 2, 3, 4, 5, 6, 7, 8, 9);
    camera.follow(kNoClearance);
    camera.follow(static_cast<KesWorld*>(nullptr));
    camera.followFree();
    camera.followFront();
    expectVector(camera.eye, 1, 2, 3);
    expectVector(camera.viewDirection, 4, 5, 6);
    expectVector(camera.upDirection, 7, 8, 9);
}

TEST(Camera, FreeFlyingOperations)
{
    KesCamera camera;
    const float p[3] = {1, 2, 3};
    camera.setPosition(p);
    expectVector(camera.eye, 1, 2, 3);
    camera.setPosition(4, 5, 6);
    expectVector(camera.eye, 4, 5, 6);
    camera.setPosition(KesVector(0, 0, 0));
    camera.set(0, 0, 0, 0, 0, -1, 0, 1, 0);

    camera.moveForward(3);
    expectVector(camera.eye, 0, 0, -3, "forward");
    camera.strafe(2);  // up turned by -90 degrees about the view: the left
    expectVector(camera.eye, -2, 0, -3, "strafe");

    camera.rotate(float(M_PI / 2), 0.5f, 1.0f);  // only a flag of exactly 1 counts
    expectVector(camera.viewDirection, -1, 0, 0, "yawed");
    expectVector(camera.upDirection, 0, 1, 0, "up after yaw");
    camera.rotate(float(M_PI / 2), 1.0f, 0.0f);  // about the side vector
    expectVector(camera.viewDirection, 0, -1, 0, "pitched");
    expectVector(camera.upDirection, -1, 0, 0, "up after pitch");

    // Vectors taken as points, turned about the x axis through the eye.
    camera.set(0, 10, 0, 0, 0, -1, 0, 1, 0);
    camera.turnPointsAboutX(90);
    expectVector(camera.viewDirection, 0, 11, -10, "view point", kDegreeTolerance);
    expectVector(camera.upDirection, 0, 10, -9, "up point", kDegreeTolerance);
    camera.set(0, 10, 0, 0, 0, -1, 0, 1, 0);
    camera.turnUpPointAboutX(90);
    expectVector(camera.viewDirection, 0, 0, -1, "view point kept");
    expectVector(camera.upDirection, 0, 10, -9, "up point", kDegreeTolerance);

    Target mount(10, 20, 30, KesVector(0, 0, 1));
    camera.setPosition(1, 1, 1);
    camera.lookAt(&mount.instance);
    expectVector(camera.viewDirection, 9, 19, 29, "look at");
}

TEST(Camera, FreeAndFrontFollowing)
{
    const struct {
        float speed, distance;
    } free[] = {{0, 20}, {3, 60}, {10, 100}};
    for (const auto& c : free) {
        Target mount(0, 0, 0, KesVector(0, 0, 1), c.speed);
        KesCamera camera;
        camera.setTarget(&mount.instance);
        camera.heightFactor = -1.0f;
        camera.followFree();
        expectVector(camera.eye, 0, 0, -c.distance, "free follow");
    }

    // In front of the target, looking back at it; the offset pitches with speed.
    Target slow(0, 0, 0, KesVector(0, 0, 1), 0.0f);
    KesCamera camera;
    camera.setTarget(&slow.instance);
    camera.followFront();
    expectVector(camera.eye, 0, 0, 140, "front eye");
    expectVector(camera.viewDirection, 0, 0, -140, "front view");
    KesVector flipped(0, 0, 140, true);
    const KesVector up = flipped.upVector();
    expectVector(camera.upDirection, up.x, up.y, up.z, "front up");

    Target fast(0, 0, 0, KesVector(0, 0, 1), 10.0f);
    camera.setTarget(&fast.instance);
    camera.followFront();
    EXPECT_NEAR(camera.eye.length(), 180.0f, 1e-3f);  // 140 + 8 x speed, at most 180
    expectVector(camera.viewDirection, 0, 0, -180, "front view");
    KesVector pitched(0, 0, 180, true);
    pitched.pitch(100.0f);
    expectVector(camera.eye, pitched.x, pitched.y, pitched.z, "pitched eye");
}

TEST(Camera, LookHandsEyeTargetAndUpToTheLookAt)
{
    ensureGlContext();
    Target mount(10, 20, 30, KesVector(0, 0, 1));
    KesCamera camera;
    camera.setTarget(&mount.instance);
    camera.follow(kNoClearance);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    camera.look();
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // The target lies straight ahead on the view axis, at the follow distance.
    const float target[3] = {10, 20, 30};
    float eyeSpace[3];
    for (int r = 0; r < 3; ++r)
        eyeSpace[r] = m[r] * target[0] + m[4 + r] * target[1] + m[8 + r] * target[2] + m[12 + r];
    EXPECT_NEAR(eyeSpace[0], 0.0f, 1e-3f);
    EXPECT_NEAR(eyeSpace[1], 0.0f, 1e-3f);
    EXPECT_NEAR(eyeSpace[2], -std::sqrt(50.0f * 50.0f + 5.0f * 5.0f), 1e-3f);
    // The eye's up vector is the camera's.
    EXPECT_NEAR(m[1] * camera.up().x + m[5] * camera.up().y + m[9] * camera.up().z, 1.0f, 1e-5f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
