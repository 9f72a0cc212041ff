// The beers' race rules without a window: pick-up and visibility
// boundaries, split-screen ties, the spin, reset, the placement file, the
// vertex packing order and the shadow ranges that skip collected beers.

#include "KesActionObject.h"
#include "KesInstance.h"
#include "KesManageActionObject.h"
#include "KesObject.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// A manager with beers placed by hand (no world, no file), each with a
// shadow of the given number of vertices whose fields count up from base.
class Beers : public ::testing::Test {
protected:
    // model is declared before beers, so the manager is destroyed before the model its beers point
    // to.
    KesObject model;
    KesManageActionObject beers;

    // Pushes to every parallel list in step, which keeps the layout that the manager's shadow
    // ranges and flags index by position.
    KesActionObject* addBeer(float x, float y, float z, int shadowVertices = 3, float base = 0.0f)
    {
        KesActionObject* beer = new KesActionObject(&model);
        beer->transform.setTranslation(x, y, z);
        beer->active = beer->visible1 = beer->visible2 = 1;
        beers.objects.push_back(beer);
        beers.drawShadow.push_back(1);
        model.actionObjects.push_back(beer);
        beers.shadows.push_back(numberedShadow(shadowVertices, base));
        beers.shadowVertexCounts.push_back(shadowVertices);
        return beer;
    }

    // One active, visible beer at the origin in a manager of its own (no
    // shadow), for table cases that each start afresh.
    KesActionObject* addLoneBeer(KesManageActionObject& manager)
    {
        // Fills only objects and drawShadow; the beer gets no shadow and is not added to
        // model.actionObjects.
        KesActionObject* beer = new KesActionObject(&model);
        beer->active = beer->visible1 = beer->visible2 = 1;
        manager.objects.push_back(beer);
        manager.drawShadow.push_back(1);
        return beer;
    }

    // Vertex j gets the fields base + 10j + 1 through + 5 in declaration order; with base 100 and
    // j = 1 these are 111 to 115.
    static KesShadowVertex* numberedShadow(int count, float base)
    {
        KesShadowVertex* shadow = new KesShadowVertex[count];
        for (int j = 0; j < count; ++j) {
            const float v = base + 10.0f * j;
            shadow[j] = {v + 1, v + 2, v + 3, v + 4, v + 5};
        }
        return shadow;
    }

    // Records the (first vertex, vertex count) pair for each shadow the manager would draw.
    std::vector<std::pair<int, int>> drawnRanges() const
    {
        std::vector<std::pair<int, int>> ranges;
        beers.forEachDrawnShadow([&](int first, int count) { ranges.emplace_back(first, count); });
        return ranges;
    }
};

TEST_F(Beers, ARiderCollectsABeerStrictlyWithinReach)
{
    struct Case {
        const char* name;
        KesVector offset;  // from the beer to the rider
        bool collected;
        int visible;
    };
    // The limits are squared distances. (10, 10, 0) gives 100 + 100 = 200 and is not collected, so
    // pick-up needs less than 200. (500, 500, 0) gives 500000 and stays visible, while adding 1 in
    // z gives 500001 and is hidden.
    const Case cases[] = {
        {"exactly at reach (200)", {10.0f, 10.0f, 0.0f}, false, 1},
        {"just inside (199.9)", {10.0f, 0.0f, std::sqrt(99.9f)}, true, 0},
        {"on the beer", {0.0f, 0.0f, 0.0f}, true, 0},
        {"at the view limit (500000)", {500.0f, 500.0f, 0.0f}, false, 1},
        {"just beyond the view limit", {500.0f, 500.0f, 1.0f}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KesManageActionObject fresh;
        KesActionObject* beer = addLoneBeer(fresh);
        // update returns true only if this call collected a beer.
        EXPECT_EQ(fresh.update(c.offset), c.collected);
        EXPECT_EQ(beer->active, c.collected ? 0 : 1);
        EXPECT_EQ(beer->visible1, c.visible);
        // Out of sight keeps the shadow; only a pick-up takes it away.
        EXPECT_EQ(fresh.drawShadow[0], c.collected ? 0 : 1);
        // The one-player rules leave player 2's view alone.
        EXPECT_EQ(beer->visible2, 1);
    }
}

TEST_F(Beers, OneUpdateCollectsEveryBeerWithinReach)
{
    KesActionObject* a = addBeer(0, 0, 0);
    KesActionObject* b = addBeer(5, 0, 0);
    KesActionObject* far = addBeer(100, 0, 0);
    // The rider is 2.5 from both a and b (squared 6.25) and 97.5 from far (squared 9506.25), so a
    // single call collects both near beers.
    EXPECT_TRUE(beers.update(KesVector(2.5f, 0, 0)));
    EXPECT_EQ(a->active, 0);
    EXPECT_EQ(b->active, 0);
    EXPECT_EQ(far->active, 1);
    EXPECT_EQ(beers.drawShadow, (std::vector<int>{0, 0, 1}));
    // Nothing left in reach: no pick-up, and a collected beer stays collected.
    EXPECT_FALSE(beers.update(KesVector(2.5f, 0, 0)));
    EXPECT_EQ(a->active, 0);
}

TEST_F(Beers, SplitScreenPickUpGoesToPlayerOneOnATie)
{
    struct Case {
        const char* name;
        KesVector rider1, rider2;
        bool collected1, collected2;
        int visible1, visible2;
    };
    // On a tie, player 1 takes the beer. A collected beer is hidden in both views; otherwise each
    // view compares its own rider's squared distance (800² = 640000) against the 500000 limit.
    const Case cases[] = {
        {"both in reach", {1, 0, 0}, {-1, 0, 0}, true, false, 0, 0},
        {"only player 2 in reach", {800, 0, 0}, {1, 0, 0}, false, true, 0, 0},
        {"neither, player 2 far", {20, 0, 0}, {800, 0, 0}, false, false, 1, 0},
        {"neither, player 1 far", {800, 0, 0}, {0, 0, 20}, false, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KesManageActionObject fresh;
        KesActionObject* beer = addLoneBeer(fresh);
        // The flags start false because updateSplit only ever sets them; the next test shows that.
        bool collected1 = false, collected2 = false;
        fresh.updateSplit(c.rider1, c.rider2, &collected1, &collected2);
        EXPECT_EQ(collected1, c.collected1);
        EXPECT_EQ(collected2, c.collected2);
        EXPECT_EQ(beer->visible1, c.visible1);
        EXPECT_EQ(beer->visible2, c.visible2);
        EXPECT_EQ(fresh.drawShadow[0], (c.collected1 || c.collected2) ? 0 : 1);
    }
}

TEST_F(Beers, SplitScreenFlagsAreOnlyEverSet)
{
    addBeer(0, 0, 0);
    // Both riders are 900 away (squared 810000), so nothing is collected, and flags that start
    // true stay true.
    bool collected1 = true, collected2 = true;
    beers.updateSplit(KesVector(900, 0, 0), KesVector(0, 900, 0), &collected1, &collected2);
    EXPECT_TRUE(collected1);
    EXPECT_TRUE(collected2);
}

TEST_F(Beers, SpinStepsThroughThreeSixtyAndTurnsOnlyActiveBeers)
{
    KesActionObject* spinning = addBeer(0, 0, 0);
    KesActionObject* collected = addBeer(50, 0, 0);
    collected->active = 0;
    // The collected beer's rotation is copied before the updates so it can be compared afterwards.
    const KesMatrix before = *collected->transform.rotation();
    // Starting at 358, the steps give 359, then 360, then wrap to 0. A rider 1000 away is out of
    // reach, and both update and updateSplit advance the angle.
    beers.spinAngle = 358;
    std::vector<int> angles;
    for (int i = 0; i < 4; ++i) {
        beers.update(KesVector(0, 0, 1000));
        angles.push_back(beers.spinAngle);
    }
    bool dummy1 = false, dummy2 = false;
    beers.updateSplit(KesVector(0, 0, 1000), KesVector(0, 0, 1000), &dummy1, &dummy2);
    angles.push_back(beers.spinAngle);
    EXPECT_EQ(angles, (std::vector<int>{359, 360, 0, 1, 2}));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(collected->transform.rotation()->m[i], before.m[i]);
    // Five one-degree turns about the world's y axis.
    const float* r = spinning->transform.rotation()->m;
    // Five calls turn the active beer by one degree each: m[0] = cos 5° ≈ 0.9962 and m[2] = -sin
    // 5° ≈ -0.0872.
    EXPECT_NEAR(r[0], std::cos(5 * 3.14159265f / 180), 1e-4);
    EXPECT_NEAR(r[2], -std::sin(5 * 3.14159265f / 180), 1e-4);
}

TEST_F(Beers, ResetPutsEveryBeerBackWhereItWas)
{
    KesActionObject* a = addBeer(0, 0, 0);
    KesActionObject* b = addBeer(30, 0, 0);
    // a is collected (distance 0) while b, 30 away (squared 900), is not. b's player-2 view is
    // then hidden by hand, so reset is checked on both kinds of change.
    beers.update(KesVector(0, 0, 0));
    b->visible2 = 0;
    beers.reset();
    for (KesActionObject* beer : {a, b}) {
        EXPECT_EQ(beer->active, 1);
        EXPECT_EQ(beer->visible1, 1);
        EXPECT_EQ(beer->visible2, 1);
    }
    EXPECT_EQ(beers.drawShadow, (std::vector<int>{1, 1}));
    EXPECT_EQ(a->transform.getTranslation().x, 0.0f);
    EXPECT_EQ(b->transform.getTranslation().x, 30.0f);
}

TEST_F(Beers, PackingStoresTextureCoordinatesFirstBeersBeforeScenery)
{
    addBeer(0, 0, 0, 3, 0.0f);
    addBeer(0, 0, 0, 6, 100.0f);
    // A scenery shadow is added by hand: it appears in shadows and placedShadowVertexCounts but
    // not in objects. That gives 3 + 6 + 3 = 12 vertices of 5 floats each.
    beers.shadows.push_back(numberedShadow(3, 1000.0f));
    beers.placedShadowVertexCounts.push_back(3);
    const std::vector<float> packed = beers.packedVertices();
    ASSERT_EQ(packed.size(), size_t(12 * 5));
    std::vector<float> expected;
    for (float base : {0.0f, 100.0f, 1000.0f}) {
        const int count = base == 100.0f ? 6 : 3;
        for (int j = 0; j < count; ++j) {
            const float v = base + 10.0f * j;
            // Each packed vertex reorders the stored fields (x y z s t, that is v+1 to v+5) into s
            // t x y z.
            expected.insert(expected.end(), {v + 4, v + 5, v + 1, v + 2, v + 3});  // s t x y z
        }
    }
    EXPECT_EQ(packed, expected);
}

TEST_F(Beers, ShadowRangesSkipCollectedBeersButKeepTheirOffsets)
{
    addBeer(0, 0, 0, 6);
    addBeer(100, 0, 0, 9);
    addBeer(200, 0, 0, 3);
    addBeer(300, 0, 0, 0);
    // Each first vertex is the running sum of earlier counts (0, 6, 15, 18), and a beer with no
    // vertices still yields an empty range.
    EXPECT_EQ(drawnRanges(), (std::vector<std::pair<int, int>>{{0, 6}, {6, 9}, {15, 3}, {18, 0}}));
    // Collects only the beer at 100; its neighbours are 100 away (squared 10000). Its pair
    // disappears, while later beers keep their offsets of 15 and 18.
    beers.update(KesVector(100, 0, 0));
    EXPECT_EQ(drawnRanges(), (std::vector<std::pair<int, int>>{{0, 6}, {15, 3}, {18, 0}}));
    beers.update(KesVector(0, 0, 0));
    EXPECT_EQ(drawnRanges(), (std::vector<std::pair<int, int>>{{15, 3}, {18, 0}}));
}

TEST_F(Beers, PlacementLinesAreTheRidersPositionLoweredInTheBeerFormat)
{
    ScratchDir dir;
    KesObject player;
    KesInstance mount(&player);
    player.instances.push_back(&mount);
    // The rider's y is lowered by 3.5 (100 → 96.5, 3.5 → 0) and each line is written with six
    // decimals. A null model still writes a line, and the second call appends to the first.
    mount.drawTransform->setTranslation(12.5f, 100.0f, -3.25f);
    beers.writePlacement(&model, &player);
    mount.drawTransform->setTranslation(1.0f, 3.5f, 2.0f);
    beers.writePlacement(nullptr, &player);
    EXPECT_EQ(readTextFile("placier.txt"), "12.500000 96.500000 -3.250000\n1.000000 0.000000 2.000000\n");
    float x, y, z;
    // The written line can be read back by the file parser, so placements and beer files share one
    // format.
    EXPECT_TRUE(KesManageActionObject::parsePosition("12.500000 96.500000 -3.250000", x, y, z));
    EXPECT_EQ(y, 96.5f);
}

TEST(BeerFileLines, OnlyThreeFiniteNumbersPlaceABeer)
{
    struct Case {
        const char* line;
        bool placed;
    };
    // A line counts only if its first three fields are finite floats; 1e39 is beyond the float
    // range and is rejected like nan and inf.
    const Case cases[] = {
        {"1 2 3", true},         {"  1.5\t-2e1 3 trailing words", true},
        {"", false},             {"# a comment", false},
        {"1 2", false},          {"1 two 3", false},
        {"nan 2 3", false},      {"1 inf 3", false},
        {"1 2 1e39", false},     {"\x01\xff 2 3", false},
    };
    for (const Case& c : cases) {
        float x = 0, y = 0, z = 0;
        EXPECT_EQ(KesManageActionObject::parsePosition(c.line, x, y, z), c.placed) << c.line;
    }
}

}  // namespace
