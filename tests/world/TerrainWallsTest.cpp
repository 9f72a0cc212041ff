// The border walls against a rider driven by the race's own move (sub-steps
// of the trial move): into each wall and each corner at top speed, on the
// ground and in the air, on a course that falls towards the far wall and
// rises towards the side walls.

#include "KesInstance.h"
#include "KesRaceRules.h"
#include "KesWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// 16 x 14 grid points: walls at x = 100 and 650, z = 50 and 600.
const int kColumns = 16;
const int kRows = 14;
const float kLeft = 100.0f, kRight = 650.0f, kStart = 50.0f, kFar = 600.0f;

void buildValley(KesWorld& world)
{
    std::vector<float> grid(size_t(kColumns) * kRows);
    for (int z = 0; z < kRows; ++z)
        for (int x = 0; x < kColumns; ++x)
            grid[size_t(x + z * kColumns)] = 200.0f - 8.0f * float(z) + 3.0f * std::fabs(float(x) - 7.5f);
    ASSERT_EQ(world.buildTerrain(grid.data(), kColumns, kRows), 0);
}

// A frame of the race's motion: gravity, then the move in sub-steps. True
// when a sub-step touched something while more than 10 above the ground.
bool raceFrame(KesWorld& world, KesInstance& rider, float dt)
{
    rider.applyGravity(7.0f * dt);
    int finish = 0;
    bool contactInTheAir = false;
    KesRaceRules::moveInSubSteps(dt * rider.speed, [&](float& step) {
        const bool contact = world.moveStep(&rider, &step, &finish);
        const KesVector p = rider.transform.getTranslation();
        contactInTheAir = contactInTheAir || (contact && p.y > world.getHeight(p.x, p.z) + 10.0f);
        return contact;
    });
    return contactInTheAir;
}

// The horizontal heading turned towards the target, as a player holding a
// steering key into a wall keeps doing; the climb or fall stays.
void aimAt(KesInstance& rider, float x, float z)
{
    const KesVector at = rider.transform.getTranslation();
    KesVector towards(x - at.x, 0.0f, z - at.z);
    towards.normalize();
    const float level = std::sqrt(std::max(0.0f, 1.0f - rider.direction.y * rider.direction.y));
    rider.direction = KesVector(towards.x * level, rider.direction.y, towards.z * level);
}

std::string where(const KesVector& p)
{
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

struct Target {
    const char* name;
    float x, z;  // aimed at, on or past the wall
};

const Target kTargets[] = {
    {"left wall", 0.0f, 320.0f},      {"right wall", 800.0f, 320.0f}, {"start wall", 380.0f, -100.0f},
    {"far wall", 380.0f, 800.0f},     {"left start corner", kLeft, kStart},
    {"right start corner", kRight, kStart}, {"left far corner", kLeft, kFar},
    {"right far corner", kRight, kFar},
};

}  // namespace

TEST(TerrainWalls, HoldARiderDrivenIntoEachWallAndCornerAtTopSpeed)
{
    KesWorld world;
    buildValley(world);
    for (bool airborne : {false, true})
        for (float dt : {0.3f, 1.0f, 3.0f})
            for (const Target& target : kTargets) {
                SCOPED_TRACE(std::string(target.name) + (airborne ? ", in the air" : ", on the ground") +
                             ", dt " + std::to_string(dt));
                KesInstance rider;
                // From the middle of the course; in the air as a kicker
                // leaves a rider: 40 above the ground, heading tilted up by
                // the take-off.
                const float x = 380.0f, z = 320.0f;
                rider.transform.setTranslation(x, world.getHeight(x, z) + (airborne ? 40.0f : 5.0f), z);
                rider.direction = KesVector(0.0f, 0.0f, 1.0f);
                rider.speed = KesInstance::kMaxSpeed;
                aimAt(rider, target.x, target.z);
                if (airborne)
                    rider.jump(10.0f);
                bool touchedInTheAir = false;
                float highest = 0.0f;
                for (int frame = 0; frame < int(60.0f / dt); ++frame) {
                    touchedInTheAir = raceFrame(world, rider, dt) || touchedInTheAir;
                    aimAt(rider, target.x, target.z);
                    rider.speed = KesInstance::kMaxSpeed;
                    const KesVector p = rider.transform.getTranslation();
                    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << where(p);
                    ASSERT_GE(p.x, kLeft) << where(p);
                    ASSERT_LE(p.x, kRight) << where(p);
                    ASSERT_GE(p.z, kStart) << where(p);
                    ASSERT_LE(p.z, kFar) << where(p);
                    ASSERT_GT(p.y, world.getHeight(p.x, p.z)) << where(p);
                    highest = std::max(highest, p.y - world.getHeight(p.x, p.z));
                }
                // A wall is no ramp: a rider that met it on the ground is not
                // sent up it (sliding up a wall used to lift riders by
                // hundreds of units); the course itself throws it a little.
                if (airborne)
                    EXPECT_TRUE(touchedInTheAir) << "the rider should meet the wall before landing";
                else
                    EXPECT_LT(highest, 60.0f);
            }
}

TEST(TerrainWalls, LeaveARiderInACornerAHeadingToSteer)
{
    KesWorld world;
    buildValley(world);
    for (const Target& target : kTargets) {
        SCOPED_TRACE(target.name);
        KesInstance rider;
        rider.transform.setTranslation(380.0f, world.getHeight(380.0f, 320.0f) + 5.0f, 320.0f);
        rider.speed = KesInstance::kMaxSpeed;
        aimAt(rider, target.x, target.z);
        for (int frame = 0; frame < 40; ++frame) {
            raceFrame(world, rider, 1.0f);
            aimAt(rider, target.x, target.z);
        }
        // Let go: the rider rides on; a heading without a horizontal part
        // could not be steered and would pin it to the wall.
        const KesVector pressed = rider.transform.getTranslation();
        for (int frame = 0; frame < 20; ++frame)
            raceFrame(world, rider, 1.0f);
        const KesVector d = rider.direction;
        EXPECT_GT(std::sqrt(d.x * d.x + d.z * d.z), 0.5f);
        const KesVector later = rider.transform.getTranslation();
        EXPECT_GT(std::hypot(later.x - pressed.x, later.z - pressed.z), 20.0f) << where(pressed) << where(later);
    }
}

TEST(TerrainWalls, InsideThemTheFirstGroundContactMovesTheRiderAsBefore)
{
    KesWorld world;
    buildValley(world);
    // Probes that touch the ground well away from every wall: the trial
    // answers with the first contact the mesh reports, as it always did.
    int contacts = 0;
    for (float x = 160.0f; x <= 590.0f; x += 37.0f)
        for (float z = 110.0f; z <= 540.0f; z += 41.0f) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(z));
            KesVector direction(0.3f, -0.4f, 0.8f);
            direction.normalize();
            KesInstance rider;
            rider.transform.setTranslation(x, world.getHeight(x, z) + 4.0f, z);
            rider.direction = direction;
            const float stepBefore = 0.5f;
            const KesVector probe = rider.transform.getTranslation() + direction * stepBefore;
            dGeomSetPosition(world.probeSphere, probe.x, probe.y, probe.z);
            dContactGeom first[5];
            ASSERT_GT(dCollide(world.probeSphere, world.terrainGeom, 5, first, sizeof(dContactGeom)), 0);
            const KesVector n(float(first[0].normal[0]), float(first[0].normal[1]), float(first[0].normal[2]));
            const float depthBefore = float(first[0].depth);
            KesVector slideBefore = direction - n * direction.dot(n);
            slideBefore.normalize();

            KesVector newDirection;
            float step = stepBefore, normal[3], depth;
            int finish = 0;
            ASSERT_EQ(world.collideWithTerrain(&rider, &newDirection, &step, normal, &depth, &finish), 0);
            ++contacts;
            EXPECT_EQ(normal[0], n.x);
            EXPECT_EQ(normal[1], n.y);
            EXPECT_EQ(normal[2], n.z);
            EXPECT_EQ(depth, depthBefore);
            EXPECT_EQ(step, stepBefore - std::fabs(n.dot(direction)) * depthBefore);
            EXPECT_EQ(newDirection.x, slideBefore.x);
            EXPECT_EQ(newDirection.y, slideBefore.y);
            EXPECT_EQ(newDirection.z, slideBefore.z);
        }
    EXPECT_GT(contacts, 100);
}

TEST(TerrainWalls, AProbePastAWallIsPushedBackInAtAnyHeight)
{
    KesWorld world;
    buildValley(world);
    struct Case {
        const char* what;
        KesVector at;
        float normal[3];
        float depth;
    };
    // Centres past the plane see no wall in the mesh, nor does anything
    // above its top at 1000.
    const Case cases[] = {
        {"centre 3 past the left wall", {97.0f, 400.0f, 300.0f}, {1, 0, 0}, 8.0f},
        {"centre on the far wall", {300.0f, 400.0f, 600.0f}, {0, 0, -1}, 5.0f},
        {"above the right wall's top", {648.0f, 1500.0f, 300.0f}, {-1, 0, 0}, 3.0f},
        {"far outside the start wall", {300.0f, 400.0f, -20.0f}, {0, 0, 1}, 75.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KesInstance rider;
        rider.transform.setTranslation(c.at);
        rider.direction = KesVector(0.0f, 1.0f, 0.0f);
        KesVector newDirection;
        float step = 0.0f, normal[3], depth;
        int finish = 0;
        ASSERT_EQ(world.collideWithTerrain(&rider, &newDirection, &step, normal, &depth, &finish), 0);
        EXPECT_NEAR(normal[0], c.normal[0], 1e-6f);
        EXPECT_NEAR(normal[1], c.normal[1], 1e-6f);
        EXPECT_NEAR(normal[2], c.normal[2], 1e-6f);
        EXPECT_NEAR(depth, c.depth, 1e-3f);
    }
}
