// Near flags and the contact of a player's probe sphere with a scenery box.

#include "KesInstance.h"
#include "KesObject.h"
#include "KesOde.h"
#include "KesPlacedObject.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>

namespace {

// A copy whose box (8 x 8 x 240, long side along world z) is centred on the
// origin: its position lies 70 above.
struct BoxAndPlayer {
    KesObject model;
    KesPlacedObject copy{&model};
    KesInstance player;
    dGeomID sphere;

    BoxAndPlayer()
    {
        model.bboxMin[2] = -250.0f;
        model.bboxMax[2] = 250.0f;
        copy.transform.setTranslation(0.0f, 70.0f, 0.0f);
        initOdeOnce();
        copy.createGeom(100.0f);
        sphere = dCreateSphere(nullptr, 5.0);
    }
    ~BoxAndPlayer() { dGeomDestroy(sphere); }

    // The sphere at p, the player heading along direction at speed.
    bool collideAt(KesVector p, KesVector direction, float speed, KesVector* turned, float* impact, bool second = false)
    {
        dGeomSetPosition(sphere, p.x, p.y, p.z);
        player.direction = direction;
        player.speed = speed;
        return second ? copy.collide2(sphere, &player, p, turned, impact)
                      : copy.collide1(sphere, &player, p, turned, impact);
    }
};

}  // namespace

TEST(PlacedObjectCollision, NearMeansStrictlyWithin2000)
{
    BoxAndPlayer s;
    s.copy.updateNear1(KesVector(2000.0f, 70.0f, 0.0f));
    EXPECT_EQ(s.copy.near1, 0);
    EXPECT_EQ(s.copy.near2, 1);
    s.copy.updateNear2(KesVector(0.0f, 70.0f, 1999.5f));
    EXPECT_EQ(s.copy.near2, 1);
    s.copy.updateNear2(KesVector(0.0f, 2070.5f, 0.0f));
    EXPECT_EQ(s.copy.near2, 0);
    s.copy.resetNear();
    EXPECT_EQ(s.copy.near1, 1);
    EXPECT_EQ(s.copy.near2, 1);
}

TEST(PlacedObjectCollision, ContactTable)
{
    struct Case {
        const char* what;
        KesVector sphere, direction;
        float speed;
        bool second;
        bool hit;
        unsigned char near;
        float impact, speedAfter;
        KesVector turned;
    };
    const Case cases[] = {
        // Exactly 2000 from the position: not near, nothing tested.
        {"far", {2000, 70, 0}, {1, 0, 0}, 30, false, false, 0, 0, 30, {9, 9, 9}},
        // Near but beyond about 89 units: no box test.
        {"near, not close", {-90, 70, 0}, {1, 0, 0}, 30, false, false, 1, 0, 30, {9, 9, 9}},
        // Close (70.5 from the position) but not touching the box.
        {"close, apart", {-10, 0, 0}, {1, 0, 0}, 30, false, false, 1, 0, 30, {9, 9, 9}},
        // Head-on into the box's side: 1.3 x speed of impact, 5 speed lost,
        // nothing of the direction left.
        {"head-on", {-8, 0, 0}, {1, 0, 0}, 30, false, true, 1, -39, 25, {0, 0, 0}},
        {"head-on, player 2", {-8, 0, 0}, {1, 0, 0}, 30, true, true, 1, -39, 25, {0, 0, 0}},
        // A slow head-on hit leaves the floor speed of 10.
        {"slow head-on", {-8, 0, 0}, {1, 0, 0}, 12, false, true, 1, -15.6f, 10, {0, 0, 0}},
        // Along the surface: no speed lost, no impact, heading kept.
        {"glancing", {-8, 0, 0}, {0, 0, 1}, 30, false, true, 1, 0, 30, {0, 0, 1}},
        // At 45 degrees: the share into the box is cos 45.
        {"oblique", {-8, 0, 0}, {0.70710678f, 0, 0.70710678f}, 20, false, true, 1, -0.70710678f * 20 * 1.3f,
         20 - 0.70710678f * 5, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxAndPlayer s;
        KesVector turned(9, 9, 9);
        float impact = 0.0f;
        EXPECT_EQ(s.collideAt(c.sphere, c.direction, c.speed, &turned, &impact, c.second), c.hit);
        EXPECT_EQ(c.second ? s.copy.near2 : s.copy.near1, c.near);
        EXPECT_EQ(c.second ? s.copy.near1 : s.copy.near2, 1) << "the other player's flag is untouched";
        EXPECT_NEAR(impact, c.impact, 1e-4f);
        EXPECT_NEAR(s.player.speed, c.speedAfter, 1e-4f);
        EXPECT_NEAR(turned.x, c.turned.x, 1e-5f);
        EXPECT_NEAR(turned.y, c.turned.y, 1e-5f);
        EXPECT_NEAR(turned.z, c.turned.z, 1e-5f);
        if (c.hit) {
            EXPECT_NEAR(s.player.direction.x, c.turned.x, 1e-5f);
            EXPECT_NEAR(s.player.direction.z, c.turned.z, 1e-5f);
        }
    }
}

TEST(PlacedObjectCollision, ImpactAccumulatesInTheCallersValue)
{
    BoxAndPlayer s;
    KesVector turned;
    float impact = 100.0f;
    ASSERT_TRUE(s.collideAt({-8, 0, 0}, {1, 0, 0}, 30, &turned, &impact));
    EXPECT_NEAR(impact, 61.0f, 1e-4f);
}

TEST(PlacedObjectCollision, ACopyWithoutABoxOnlyTracksNearness)
{
    KesObject model;
    KesPlacedObject copy(&model);  // no createGeom: position still at the origin
    KesInstance player;
    player.speed = 30;
    player.direction = KesVector(1, 0, 0);
    initOdeOnce();
    dGeomID sphere = dCreateSphere(nullptr, 5.0);
    KesVector turned;
    float impact = 0.0f;
    copy.near1 = 0;
    EXPECT_FALSE(copy.collide1(sphere, &player, KesVector(1, 0, 0), &turned, &impact));
    EXPECT_EQ(copy.near1, 1);
    EXPECT_EQ(player.speed, 30.0f);
    dGeomDestroy(sphere);
}
