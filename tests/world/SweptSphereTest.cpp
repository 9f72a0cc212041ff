// The swept unit sphere that nothing in the game creates: contacts with a
// triangle's face and edge, the earliest kept, misses, and its root finder.

#include "KesSweptSphere.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SweptSphere, FindsTheEarliestContactWithATrianglesFaceOrEdge)
{
    ScratchDir scratch;  // the timing lines go to "time.txt"
    const KesVector p1(0, 0, 0), p2(0, 0, 10), p3(10, 0, 0);  // facing up
    struct Case {
        const char* what;
        KesVector base;
        float time;
        KesVector hit;
    };
    const Case cases[] = {
        {"face", {2, 5, 2}, 0.4f, {2, 0, 2}},
        {"edge", {-0.5f, 5, 5}, (5.0f - std::sqrt(0.75f)) / 10.0f, {0, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KesSweptSphere sweep;
        sweep.set(c.base, KesVector(0, -10, 0), KesVector(), 1.0f);
        sweep.collTriangle(p1, p2, p3);
        float time = -1.0f;
        KesVector hit;
        ASSERT_EQ(sweep.getResult(&time, &hit), 0);
        EXPECT_NEAR(time, c.time, 1e-4f);
        EXPECT_NEAR(hit.x, c.hit.x, 1e-4f);
        EXPECT_NEAR(hit.y, c.hit.y, 1e-4f);
        EXPECT_NEAR(hit.z, c.hit.z, 1e-4f);
    }
    // Beside the triangle, moving away from its front, or a quad whose
    // second half is nearer: the earliest contact wins.
    KesSweptSphere miss;
    miss.set(KesVector(30, 5, 30), KesVector(0, -10, 0), KesVector(), 1.0f);
    miss.collTriangle(p1, p2, p3);
    miss.set(KesVector(2, -5, 2), KesVector(0, 10, 0), KesVector(), 1.0f);
    miss.collTriangle(p1, p2, p3);
    float time = 5.0f;
    KesVector hit;
    EXPECT_EQ(miss.getResult(&time, &hit), 1);
    EXPECT_EQ(time, 5.0f);
    const KesVector quad[4] = {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}, {10, 2, 10}};
    KesSweptSphere sweep;
    sweep.set(KesVector(8, 5, 8), KesVector(0, -10, 0), KesVector(), 1.0f);
    sweep.collQuad(quad);
    ASSERT_EQ(sweep.getResult(&time, &hit), 0);
    EXPECT_LT(time, 0.4f);
    EXPECT_FALSE(readTextFile("time.txt").empty());
}

TEST(SweptSphere, LowestRootIsTheSmallestPositiveOne)
{
    struct Case {
        float a, b, c;
        bool found;
        float root;
    };
    for (Case c : {Case{0, 1, 1, false, 0}, Case{1, 0, 1, false, 0}, Case{1, -3, 2, true, 1},
                   Case{1, 1, -2, true, 1}, Case{1, 3, 2, false, 0}}) {
        float root = -7.0f;
        EXPECT_EQ(KesSweptSphere::lowestRoot(c.a, c.b, c.c, &root), c.found);
        if (c.found) {
            EXPECT_FLOAT_EQ(root, c.root);
        }
    }
    EXPECT_TRUE(KesSweptSphere::pointInTriangle({1, 0, 1}, {0, 0, 0}, {0, 0, 10}, {10, 0, 0}));
    EXPECT_FALSE(KesSweptSphere::pointInTriangle({6, 0, 6}, {0, 0, 0}, {0, 0, 10}, {10, 0, 0}));
}
