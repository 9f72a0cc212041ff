// Snow particles without GL: how many each emitter throws, where and how
// fast, the full ring, ageing along the live run, and the colours.

#include "KesParticleSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const float kOrigin[3] = {100.0f, 50.0f, -20.0f};

struct EmitCase {
    const char* name;
    void (KesParticleSystem::*emit)(const float*, KesVector*, float);
    float speed;
    int sprites;
    int quads;
};

// c = speed / 20; counts are truncated: 7c quads for trail and burst, 10c
// sprites and 7c + 1 quads for the spray.
const EmitCase kEmitCases[] = {
    {"trail at rest", &KesParticleSystem::emitTrail, 0.0f, 0, 0},
    {"burst at rest", &KesParticleSystem::emitBurst, 0.0f, 0, 0},
    {"spray at rest", &KesParticleSystem::emitSpray, 0.0f, 0, 1},
    {"trail at top speed", &KesParticleSystem::emitTrail, 70.0f, 0, 24},
    {"burst at camera speed", &KesParticleSystem::emitBurst, 100.0f, 0, 35},
    {"spray at top speed", &KesParticleSystem::emitSpray, 70.0f, 35, 25},
    {"spray slowly", &KesParticleSystem::emitSpray, 3.0f, 1, 2},
};

TEST(ParticleEmitters, ThrowTheirCountsForTheSpeed)
{
    for (const EmitCase& c : kEmitCases) {
        KesParticleSystem snow;
        KesVector direction(0.0f, 0.0f, 1.0f);
        (snow.*c.emit)(kOrigin, &direction, c.speed);
        EXPECT_EQ(snow.sprites.liveCount(), c.sprites) << c.name;
        EXPECT_EQ(snow.quads.liveCount(), c.quads) << c.name;
        EXPECT_EQ(snow.quads.next, c.quads) << c.name;
        EXPECT_EQ(snow.bigQuads, c.emit == &KesParticleSystem::emitBurst) << c.name;
    }
}

struct Box {
    float lo[3], hi[3];
    bool holds(const std::array<float, 3>& p) const
    {
        for (int k = 0; k < 3; ++k)
            if (p[k] < lo[k] - 1e-3f || p[k] > hi[k] + 1e-3f)
                return false;
        return true;
    }
};

Box around(KesVector centre, float x0, float x1, float y0, float y1, float z0, float z1)
{
    return {{centre.x + x0, centre.y + y0, centre.z + z0}, {centre.x + x1, centre.y + y1, centre.z + z1}};
}

void expectAllIn(const KesParticlePool& pool, const Box& positions, const Box& velocities, const char* what)
{
    int seen = 0;
    pool.forEachLive([&](int slot) {
        ++seen;
        EXPECT_TRUE(positions.holds(pool.position[slot])) << what << " position of slot " << slot;
        EXPECT_TRUE(velocities.holds(pool.velocity[slot])) << what << " velocity of slot " << slot;
    });
    EXPECT_GT(seen, 0) << what;
}

// Heading along +x at speed 40 (c = 2): the snow goes backward, sideways
// toward +z and up.
TEST(ParticleEmitters, PlaceAndThrowAroundTheirCentres)
{
    std::srand(7);
    KesVector d(1.0f, 0.0f, 0.0f);
    const KesVector side(-2.0f, 16.0f, 5.0f);  // (-c dx - 5 dz, -c dy + 8c, -c dz + 5 dx)
    const KesVector origin(kOrigin);

    // Quads: x, z within -1.5..1.4, y down to -7.9; speeds +-15 sideways, 0..9.9 up.
    auto quadPositions = [](KesVector c) { return around(c, -1.5f, 1.4f, -7.9f, 0.0f, -1.5f, 1.4f); };
    auto quadVelocities = [](KesVector v) { return around(v, -15.0f, 14.9f, 0.0f, 9.9f, -15.0f, 14.9f); };

    KesParticleSystem trail;
    for (int i = 0; i < 20; ++i)
        trail.emitTrail(kOrigin, &d, 40.0f);
    expectAllIn(trail.quads, quadPositions(origin + KesVector(11.5f + 12.0f, -3.0f, 0.0f)), quadVelocities(side),
                "trail");

    KesParticleSystem burst;
    for (int i = 0; i < 20; ++i)
        burst.emitBurst(kOrigin, &d, 40.0f);
    expectAllIn(burst.quads, quadPositions(origin + KesVector(42.0f, -8.0f, 0.0f)),
                quadVelocities(KesVector(-2.0f, 0.0f, 0.0f)), "burst");

    KesParticleSystem spray;
    for (int i = 0; i < 20; ++i)
        spray.emitSpray(kOrigin, &d, 40.0f);
    const KesVector spriteCentre = origin + KesVector(11.5f, -3.0f, 0.0f);
    expectAllIn(spray.sprites, around(spriteCentre, -4.0f, 3.9f, -1.0f, 6.9f, -4.0f, 3.9f),
                around(side, -30.0f, 29.9f, 0.0f, 9.9f, -30.0f, 29.9f), "spray sprites");
    expectAllIn(spray.quads, quadPositions(spriteCentre + KesVector(12.0f, -5.0f, 0.0f)), quadVelocities(side),
                "spray quads");
}

TEST(ParticleEmitters, AFullRingEmitsNothingUntilItsOldestDies)
{
    KesParticleSystem snow;
    KesVector d(0.0f, 0.0f, 1.0f);
    while (snow.quads.liveCount() < KesParticleSystem::kQuadCapacity)
        snow.emitTrail(kOrigin, &d, 70.0f);
    // The last trail was cut short at the end of the ring.
    EXPECT_EQ(snow.quads.liveCount(), 400);
    EXPECT_EQ(snow.quads.next, 0);
    const auto firstPosition = snow.quads.position[0];

    snow.emitTrail(kOrigin, &d, 70.0f);
    snow.emitBurst(kOrigin, &d, 100.0f);
    snow.emitSpray(kOrigin, &d, 70.0f);
    EXPECT_EQ(snow.quads.liveCount(), 400);
    EXPECT_EQ(snow.quads.next, 0);
    EXPECT_EQ(snow.quads.position[0], firstPosition);
    EXPECT_EQ(snow.sprites.liveCount(), 35);  // the spray's sprites have room

    // Kill the 24 oldest by hand: room for exactly one more trail.
    for (int slot = 0; slot < 24; ++slot)
        snow.quads.life[slot] = KesParticlePool::kDeadLife;
    snow.emitTrail(kOrigin, &d, 70.0f);
    EXPECT_EQ(snow.quads.liveCount(), 400);
    EXPECT_EQ(snow.quads.next, 24);
}

TEST(ParticleAgeing, MovesTheLiveRunAndLetsTheOldestDie)
{
    KesParticlePool pool(5);
    // The first update marks every never-used slot dead.
    pool.age(0.1f);
    for (float life : pool.life)
        EXPECT_EQ(life, KesParticlePool::kDeadLife);
    EXPECT_EQ(pool.oldest, 0);

    for (int i = 0; i < 3; ++i) {
        const int slot = pool.take();
        ASSERT_EQ(slot, i);
        pool.life[slot] = 1.0f + i;  // the oldest dies first
        pool.position[slot] = {0.0f, 0.0f, 0.0f};
        pool.velocity[slot] = {10.0f, 0.0f, 0.0f};
    }
    pool.age(0.5f);
    EXPECT_FLOAT_EQ(pool.life[0], 0.5f);
    EXPECT_FLOAT_EQ(pool.velocity[0][1], -0.25f);  // gravity first, then the move
    EXPECT_FLOAT_EQ(pool.position[0][0], 0.25f);
    EXPECT_FLOAT_EQ(pool.position[0][1], -0.00625f);
    EXPECT_EQ(pool.oldest, 0);

    pool.age(0.495f);  // slot 0 falls below 0.01 and dies
    EXPECT_EQ(pool.life[0], KesParticlePool::kDeadLife);
    EXPECT_EQ(pool.oldest, 1);
    EXPECT_EQ(pool.liveCount(), 2);
    const auto frozen = pool.position[0];
    pool.age(0.1f);
    EXPECT_EQ(pool.position[0], frozen);  // the dead are not visited
}

TEST(ParticleAgeing, TheRunWrapsRoundTheEndOfTheRing)
{
    KesParticlePool pool(4);
    pool.age(1.0f);
    // Live particles in slots 2, 3, 0 (in ring order), slot 1 dead.
    pool.oldest = 2;
    pool.next = 1;
    pool.life = {3.0f, KesParticlePool::kDeadLife, 1.0f, 2.0f};
    std::vector<int> order;
    pool.forEachLive([&](int slot) { order.push_back(slot); });
    EXPECT_EQ(order, (std::vector<int>{2, 3, 0}));

    pool.age(1.0f);  // slot 2 dies
    EXPECT_EQ(pool.oldest, 3);
    EXPECT_FLOAT_EQ(pool.life[0], 2.0f);
    pool.age(1.0f);  // slot 3, the last of the array, dies: the run starts at 0
    EXPECT_EQ(pool.oldest, 0);
    EXPECT_FLOAT_EQ(pool.life[0], 1.0f);
    pool.age(1.0f);
    EXPECT_EQ(pool.oldest, 1);
    EXPECT_EQ(pool.liveCount(), 0);
}

TEST(ParticleAgeing, UpdateAgesBothPoolsAndSetsTheNextColours)
{
    KesParticleSystem snow;
    KesVector d(0.0f, 0.0f, 1.0f);
    snow.update(0.35f, 0.0f, 0.0f);
    snow.emitSpray(kOrigin, &d, 70.0f);
    snow.update(2.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(snow.quads.life[0], 1.0f);
    EXPECT_FLOAT_EQ(snow.sprites.life[0], 28.0f);
    snow.update(1.0f, 0.0f, 0.0f);  // quads are done after 3, sprites live on
    EXPECT_EQ(snow.quads.liveCount(), 0);
    EXPECT_EQ(snow.sprites.liveCount(), 35);
    EXPECT_EQ(snow.quads.oldest, 25);
}

struct ColourCase {
    float tint, fade;
    float quad[4];
    float sprite[4];
};

// Grass (tint) turns new snow brownish, ice (fade) turns it transparent.
const ColourCase kColourCases[] = {
    {0.0f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
    {1.0f, 0.0f, {0.5f, 0.25f, 0.0f, 1.0f}, {0.75f, 0.5f, 0.0f, 1.0f}},
    {0.4f, 0.0f, {0.8f, 0.7f, 0.6f, 1.0f}, {0.9f, 0.8f, 0.6f, 1.0f}},
    {0.0f, 0.75f, {1.0f, 1.0f, 1.0f, 0.25f}, {1.0f, 1.0f, 1.0f, 0.25f}},
};

TEST(ParticleColours, FollowTheGroundOfTheLastUpdate)
{
    for (const ColourCase& c : kColourCases) {
        KesParticleSystem snow;
        KesVector d(0.0f, 0.0f, 1.0f);
        snow.update(0.1f, c.tint, c.fade);
        snow.emitSpray(kOrigin, &d, 20.0f);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(snow.quads.colour[0][k], c.quad[k], 1e-6f) << "tint " << c.tint << " fade " << c.fade;
            EXPECT_NEAR(snow.sprites.colour[0][k], c.sprite[k], 1e-6f) << "tint " << c.tint << " fade " << c.fade;
        }
    }
    // Before any update the snow is white and opaque.
    KesParticleSystem fresh;
    EXPECT_EQ(fresh.tint, 0.0f);
    EXPECT_EQ(fresh.alpha, 1.0f);
}

TEST(ParticleColours, QuadsGrowToTwiceTheirSizeOverTheirLife)
{
    KesParticleSystem snow;
    EXPECT_FLOAT_EQ(snow.quadGrowth(3.0f), 1.0f);
    EXPECT_FLOAT_EQ(snow.quadGrowth(1.5f), 1.5f);
    EXPECT_FLOAT_EQ(snow.quadGrowth(0.0f), 2.0f);
}

}  // namespace
