// Moving instances: construction, motion under gravity, jumps, clip playback.
#include <gtest/gtest.h>

#include "KesInstance.h"
#include "KesObject.h"

#include <cmath>

namespace {

// √2 / 2 as a float; the default heading is (−√2/2, 0, √2/2), a unit vector halfway between −x and
// +z.
const float kHalfSqrt2 = 0.70710677f;

void expectVector(const KesVector& v, float x, float y, float z, float tolerance = 1e-6f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// The angle of d above the horizontal plane, in degrees.
float elevationDegrees(const KesVector& d)
{
    return std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * 180.0f / 3.14159265f;
}

// Clips are kept in three parallel vectors of start, length and duration, so each call adds the
// next clip index.
void addClip(KesObject& model, int start, int end, float duration)
{
    model.clipStarts.push_back(start);
    model.clipLengths.push_back(end - start);
    model.clipDurations.push_back(duration);
}

}  // namespace

TEST(Instance, OwnerFormOwnsADrawTransformAndStartsAtSpeedOne)
{
    KesObject model;
    KesInstance mount(&model);
    EXPECT_EQ(mount.owner, &model);
    EXPECT_FLOAT_EQ(mount.speed, 1.0f);
    expectVector(mount.direction, -kHalfSqrt2, 0.0f, kHalfSqrt2);
    ASSERT_NE(mount.drawTransform, nullptr);
    // The owner form makes a draw transform of its own, apart from the instance's own transform.
    EXPECT_NE(mount.drawTransform, &mount.transform);
    EXPECT_FALSE(mount.playing || mount.racing || mount.started || mount.knockedOut);
    EXPECT_EQ(mount.frame, 0.0f);
}

TEST(Instance, RiderSharesTheMountsDrawTransformAndStartsAtRest)
{
    KesObject mountModel;
    KesObject riderModel;
    // The mount is on the heap and the rider in an inner scope, so the rider goes first while the
    // mount's transform is still in use.
    auto* mount = new KesInstance(&mountModel);
    KesTransform* shared = mount->drawTransform;
    {
        KesInstance rider(&riderModel, shared);
        EXPECT_EQ(rider.owner, &riderModel);
        EXPECT_EQ(rider.drawTransform, shared);
        EXPECT_FLOAT_EQ(rider.speed, 0.0f);
        expectVector(rider.direction, -kHalfSqrt2, 0.0f, kHalfSqrt2);
        // What the race rules put into the shared transform is what the rider shows.
        shared->setTranslation(5.0f, 6.0f, 7.0f);
        expectVector(rider.drawTransform->getTranslation(), 5.0f, 6.0f, 7.0f);
    }
    // The rider left the mount's transform alone when it went.
    expectVector(mount->drawTransform->getTranslation(), 5.0f, 6.0f, 7.0f);
    delete mount;
}

TEST(Instance, InitResetsEverythingButTheOwnTransform)
{
    KesInstance instance;
    instance.transform.setTranslation(1.0f, 2.0f, 3.0f);
    instance.speed = 40.0f;
    instance.frame = 12.0f;
    instance.direction = KesVector(0.0f, 1.0f, 0.0f);
    KesTransform* sharedBefore = instance.drawTransform;
    instance.init();
    // A new draw transform; riders still holding the old one keep a live one.
    EXPECT_NE(instance.drawTransform, sharedBefore);
    sharedBefore->setTranslation(1.0f, 1.0f, 1.0f);
    // The new draw transform starts at the origin and does not follow writes to the old one.
    expectVector(instance.drawTransform->getTranslation(), 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(instance.speed, 1.0f);
    EXPECT_EQ(instance.frame, 0.0f);
    expectVector(instance.direction, -kHalfSqrt2, 0.0f, kHalfSqrt2);
    expectVector(instance.transform.getTranslation(), 1.0f, 2.0f, 3.0f);
}

TEST(Instance, GravityTable)
{
    struct Case {
        const char* name;
        KesVector direction;
        float speed;
        float a;
        KesVector expectedDirection;
        float expectedSpeed;
    };
    // s = 1 / √1.25 ≈ 0.8944.
    const float s = 1.0f / std::sqrt(1.0f + 0.25f);  // (1, -0.5) normalized
    // applyGravity adds a / 2 downward to speed × direction, then splits the result into a unit
    // heading and a speed capped at 70. From rest with a = 4 that is (0, −2, 0): heading straight
    // down, speed 2. At 70 with a = 10 it is (70, −5, 0), of length √4925 ≈ 70.18, capped to 70.
    const Case cases[] = {
        {"no pull leaves a unit heading", KesVector(1, 0, 0), 20.0f, 0.0f, KesVector(1, 0, 0), 20.0f},
        {"pull from rest points down", KesVector(0, 0, 0), 0.0f, 4.0f, KesVector(0, -1, 0), 2.0f},
        {"pull below the cap adds velocity", KesVector(1, 0, 0), 1.0f, 1.0f, KesVector(s, -0.5f * s, 0), 1.0f / s},
        {"cap at 70", KesVector(1, 0, 0), 70.0f, 10.0f,
         KesVector(70.0f / std::sqrt(4925.0f), -5.0f / std::sqrt(4925.0f), 0), 70.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KesInstance instance;
        instance.direction = c.direction;
        instance.speed = c.speed;
        instance.applyGravity(c.a);
        expectVector(instance.direction, c.expectedDirection.x, c.expectedDirection.y, c.expectedDirection.z, 1e-5f);
        EXPECT_NEAR(instance.speed, c.expectedSpeed, 1e-4f);
        // Every case clears the upside-down flag.
        EXPECT_FALSE(instance.direction.upsideDown);
    }
}

TEST(Instance, GravityDirectionKeepsTheSpeed)
{
    KesInstance instance;
    instance.direction = KesVector(1, 0, 0);
    instance.speed = 1.0f;
    // The heading (1, 0, 0) gains 2 / 2 = 1 downward, giving (1, −1, 0), which is normalised to
    // (√2/2, −√2/2, 0); the speed is not touched.
    instance.applyGravityDir(2.0f);
    EXPECT_FLOAT_EQ(instance.speed, 1.0f);
    expectVector(instance.direction, kHalfSqrt2, -kHalfSqrt2, 0.0f);
}

TEST(Instance, JumpRisesByTheSameAngleAtAnySpeed)
{
    for (float speed : {0.5f, 10.0f, 70.0f}) {
        KesInstance instance;
        // The fourth argument sets the upside-down flag, which jump clears.
        instance.direction = KesVector(0, 0, 1, true);
        instance.speed = speed;
        instance.jump(10.0f);
        // 26.565° is atan(0.5): the rise is the same at all three speeds, and the heading stays a
        // unit vector.
        EXPECT_NEAR(elevationDegrees(instance.direction), 26.565f, 1e-3f) << speed;
        EXPECT_NEAR(instance.direction.length(), 1.0f, 1e-6f);
        EXPECT_FLOAT_EQ(instance.speed, speed);
        EXPECT_FALSE(instance.direction.upsideDown);
    }
}

TEST(Instance, JumpAtRestLeavesNoHeadingUntilGravityPullsDown)
{
    KesInstance instance;
    instance.speed = 0.0f;
    instance.jump(10.0f);
    // At rest a jump leaves a zero heading, and the first gravity step turns it straight down with
    // speed 3 / 2 = 1.5.
    expectVector(instance.direction, 0.0f, 0.0f, 0.0f);
    instance.applyGravity(3.0f);
    expectVector(instance.direction, 0.0f, -1.0f, 0.0f);
    EXPECT_FLOAT_EQ(instance.speed, 1.5f);
}

TEST(Instance, RaceStartDirectionKeepsItsLengthUntilTheFirstGravityStep)
{
    KesInstance mount;
    mount.speed = 2.0f;
    mount.direction = KesVector(-1.0f, 0.0f, 1.0f);  // as the race start sets it
    // move(3) shifts the position by 3 × direction, (−3, 0, 3), without using the speed, and
    // leaves the heading's length of √2 as it was.
    mount.move(3.0f);
    expectVector(mount.transform.getTranslation(), -3.0f, 0.0f, 3.0f);
    expectVector(mount.direction, -1.0f, 0.0f, 1.0f);
    mount.applyGravity(0.0f);
    // The first gravity step folds that length into the speed: 2 × √2, with a unit heading.
    expectVector(mount.direction, -kHalfSqrt2, 0.0f, kHalfSqrt2);
    EXPECT_NEAR(mount.speed, 2.0f * std::sqrt(2.0f), 1e-5f);
}

TEST(Instance, SlideMovesTwiceAndTakesTheNewDirectionAsGiven)
{
    KesInstance instance;
    instance.direction = KesVector(1, 0, 0);
    // The instance moves 2 along its old heading to (2, 0, 0), then 0.5 × (0, 0, 2) to (2, 0, 1);
    // the new heading is taken unnormalised, flag and all.
    instance.slide(2.0f, KesVector(0.0f, 3.0f, 4.0f, true), 0.5f, KesVector(0, 0, 2));
    expectVector(instance.transform.getTranslation(), 2.0f, 0.0f, 1.0f);
    expectVector(instance.direction, 0.0f, 3.0f, 4.0f);
    EXPECT_TRUE(instance.direction.upsideDown);
}

TEST(Instance, ClipPlaysThroughAndHoldsItsLastFrame)
{
    KesObject model;
    addClip(model, 0, 5, 1.0f);
    addClip(model, 10, 30, 5.0f);
    KesInstance rider(&model);
    rider.playAnimation(1);
    // Clip 1 runs frames 10 to 30 over 5 s, 4 frames a second, so one-second updates show 14, 18,
    // 22, 26, 30; at 5 s it still plays, and only at 6 s, past the duration, does it stop and hold
    // 30.
    const float expected[] = {14, 18, 22, 26, 30, 30, 30};
    for (int step = 0; step < 7; ++step) {
        rider.updateAnimation(1.0f);
        EXPECT_FLOAT_EQ(rider.frame, expected[step]) << "step " << step + 1;
        EXPECT_EQ(rider.playing, step < 5) << "step " << step + 1;
    }
}

TEST(Instance, MissingClipChangesNothing)
{
    KesObject model;
    addClip(model, 10, 30, 5.0f);
    KesInstance rider(&model);
    rider.playAnimation(0);
    rider.updateAnimation(1.0f);
    // The model has one clip, so clips 1 and 6 are out of range and leave clip, playing and clip
    // time as they were.
    for (unsigned int c : {1u, 6u}) {
        rider.playAnimation(c);
        EXPECT_EQ(rider.clip, 0);
        EXPECT_TRUE(rider.playing);
        EXPECT_FLOAT_EQ(rider.clipTime, 1.0f);
    }
    // Restarting keeps the shown frame until the next update.
    rider.playAnimation(0);
    // Restarting clip 0 sets the clip time to 0 but keeps frame 14 until the next update.
    EXPECT_FLOAT_EQ(rider.frame, 14.0f);
    EXPECT_EQ(rider.clipTime, 0.0f);

    KesObject withoutClips;
    KesInstance ghost(&withoutClips);
    // With no clips at all, even clip 0 does not play.
    ghost.playAnimation(0);
    EXPECT_FALSE(ghost.playing);
}

TEST(Instance, ClipWithoutDurationShowsItsLastFrame)
{
    KesObject model;
    addClip(model, 10, 30, 0.0f);
    addClip(model, 40, 50, -2.0f);
    // A duration of 0 or below jumps straight to the clip's last frame, start + length (30 and
    // 50), and stops playing.
    for (int c : {0, 1}) {
        KesInstance rider(&model);
        rider.playAnimation(c);
        rider.updateAnimation(0.0f);
        EXPECT_FLOAT_EQ(rider.frame, c == 0 ? 30.0f : 50.0f);
        EXPECT_FALSE(rider.playing);
    }
}
