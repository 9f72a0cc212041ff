/*
 * Pins down KesVector through value checks and case tables covering normalizing, operator and
 * method forms over vectors, float arrays and int arrays, degree-based rotations, pitch over the
 * vertical, cross products, triangle normals, averaging and upVector. Much of it tracks the
 * upsideDown flag. Depending on the operation, the result keeps the left operand's flag, takes the
 * right operand's flag, or clears it. ResultFlagFollowsTheOperandRules holds the full table of
 * these outcomes. Comparisons use vectorNear with an exact zero tolerance, kTight, or kLoose.
 */
#include "KesMathTestSupport.h"
#include "KesVector.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// kTight suits results that are exact apart from float rounding; kLoose suits trigonometric
// results given to three or four digits.
const float kTight = 1e-6f;
const float kLoose = 1e-3f;

TEST(KesVector, NormalizeLeavesZeroAloneAndReportsTheLength)
{
    KesVector zero;
    // A zero vector stays zero instead of becoming NaN from a division by its zero length.
    zero.normalize();
    EXPECT_TRUE(vectorNear(zero, 0, 0, 0, 0));
    EXPECT_EQ(zero.normalizeLength(), 0.0f);
    EXPECT_TRUE(vectorNear(zero, 0, 0, 0, 0));

    KesVector v(3, 4, 0);
    // Worked: the length of (3, 4, 0) is 5, which is returned, and the vector becomes (0.6, 0.8,
    // 0).
    EXPECT_FLOAT_EQ(v.normalizeLength(), 5.0f);
    EXPECT_TRUE(vectorNear(v, 0.6f, 0.8f, 0, kTight));
    EXPECT_FLOAT_EQ(v.length(), 1.0f);
}

TEST(KesVector, ResultFlagFollowsTheOperandRules)
{
    const float arr[3] = {1, 2, 3};
    const int iarr[3] = {1, 2, 3};
    const KesVector flagged(1, 1, 1, true);
    struct Case {
        const char* name;
        std::function<bool(KesVector a)> resultFlag;  // a has the flag clear
        bool expected;
    };
    // Binary operators with a vector on the right take that operand's flag, while array, int and
    // scalar operands keep the left's flag. scaled, subtracted, to and clear give a clear flag.
    // set and add keep the receiver's flag, and assign copies the flag from a vector but not from
    // a pointer.
    const std::vector<Case> cases = {
        {"a + flagged", [&](KesVector a) { return (a + flagged).upsideDown; }, true},
        {"a - flagged", [&](KesVector a) { return (a - flagged).upsideDown; }, true},
        {"a cross flagged", [&](KesVector a) { return a.cross(flagged).upsideDown; }, true},
        {"flagged + a", [&](KesVector a) { return (flagged + a).upsideDown; }, false},
        {"flagged + float[3]", [&](KesVector) { return (flagged + arr).upsideDown; }, true},
        {"flagged - int[3]", [&](KesVector) { return (flagged - iarr).upsideDown; }, true},
        {"flagged cross float[3]", [&](KesVector) { return flagged.cross(arr).upsideDown; }, true},
        {"flagged * 2", [&](KesVector) { return (flagged * 2).upsideDown; }, true},
        {"flagged * 2.0f", [&](KesVector) { return (flagged * 2.0f).upsideDown; }, true},
        {"flagged / 2", [&](KesVector) { return (flagged / 2).upsideDown; }, true},
        {"flagged scaled", [&](KesVector) { return flagged.scaled(2).upsideDown; }, false},
        {"flagged subtracted", [&](KesVector a) { return flagged.subtracted(a).upsideDown; }, false},
        {"flagged to", [&](KesVector) { return flagged.to(arr).upsideDown; }, false},
        {"a.set(flagged)", [&](KesVector a) { a.set(flagged); return a.upsideDown; }, false},
        {"a.assign(flagged)", [&](KesVector a) { a.assign(flagged); return a.upsideDown; }, true},
        {"a.assign(&flagged) takes no flag",
         [&](KesVector a) { a.assign(&flagged); return a.upsideDown; }, false},
        {"flagged.set(a)", [&](KesVector a) { KesVector f = flagged; f.set(a); return f.upsideDown; }, true},
        {"flagged.add(a)", [&](KesVector a) { KesVector f = flagged; f.add(a); return f.upsideDown; }, true},
        {"flagged.normalize", [&](KesVector) { KesVector f = flagged; f.normalize(); return f.upsideDown; }, true},
        {"flagged.clear", [&](KesVector) { KesVector f = flagged; f.clear(); return f.upsideDown; }, false},
    };
    // Each case gets a fresh (4, 5, 6) with the flag clear.
    for (const Case& c : cases)
        EXPECT_EQ(c.resultFlag(KesVector(4, 5, 6)), c.expected) << c.name;
}

// Every operand form must give the same numbers as the KesVector form.
TEST(KesVector, ArrayAndIntFormsAgreeWithTheVectorForms)
{
    const KesVector a(1.5f, -2.0f, 3.25f);
    const float f[3] = {4, -5, 6};
    const int n[3] = {4, -5, 6};
    const KesVector b(f);
    // Spelled out from the cross-product formula (ay*bz - az*by, az*bx - ax*bz, ax*by - ay*bx).
    const KesVector expectedCross(-2.0f * 6 - 3.25f * -5, 3.25f * 4 - 1.5f * 6, 1.5f * -5 - -2.0f * 4);

    EXPECT_TRUE(vectorNear(KesVector(n), 4, -5, 6, 0));
    EXPECT_TRUE(vectorNear(a.cross(b), expectedCross.x, expectedCross.y, expectedCross.z, kTight));
    EXPECT_TRUE(vectorNear(a.cross(f), expectedCross.x, expectedCross.y, expectedCross.z, kTight));
    EXPECT_TRUE(vectorNear(a.cross(n), expectedCross.x, expectedCross.y, expectedCross.z, kTight));
    // Worked: (1.5 + 4, -2 - 5, 3.25 + 6) = (5.5, -7, 9.25).
    for (const KesVector& sum : {a + b, a + f, a + n})
        EXPECT_TRUE(vectorNear(sum, 5.5f, -7, 9.25f, kTight));
    for (const KesVector& diff : {a - b, a - f, a - n, a.subtracted(b), a.subtracted(f)})
        EXPECT_TRUE(vectorNear(diff, -2.5f, 3, -2.75f, kTight));
    EXPECT_TRUE(vectorNear(a.to(f), 2.5f, -3, 2.75f, kTight));

    // Five additions of (4, -5, 6) add (20, -25, 30); three subtractions then leave a net two, or
    // (8, -10, 12).
    KesVector acc = a;
    acc.add(b);
    acc.add(f);
    acc.add(n);
    acc += b;
    acc += f;
    EXPECT_TRUE(vectorNear(acc, 1.5f + 20, -2 - 25, 3.25f + 30, kTight));
    acc -= b;
    acc -= f;
    acc -= n;
    EXPECT_TRUE(vectorNear(acc, 1.5f + 8, -2 - 10, 3.25f + 12, kTight));

    // Worked: 6 + 10 + 19.5 = 35.5.
    const float dot = 1.5f * 4 + -2.0f * -5 + 3.25f * 6;
    EXPECT_FLOAT_EQ(a.dot(b), dot);
    EXPECT_FLOAT_EQ(a.dot(f), dot);
    EXPECT_FLOAT_EQ(a.dot(n), dot);
    // a - f is (-2.5, 3, -2.75), so these are its squared components.
    EXPECT_FLOAT_EQ(a.distanceSquared(f), 2.5f * 2.5f + 9 + 2.75f * 2.75f);
    EXPECT_FLOAT_EQ(a.lengthSquared(), 1.5f * 1.5f + 4 + 3.25f * 3.25f);
    EXPECT_EQ(a[0], a.x);
    EXPECT_EQ(a[1], a.y);
    EXPECT_EQ(a[2], a.z);

    EXPECT_TRUE(vectorNear(a * 2, 3, -4, 6.5f, 0));
    EXPECT_TRUE(vectorNear(a * 0.5, 0.75f, -1, 1.625f, 0));
    EXPECT_TRUE(vectorNear(a / 2, 0.75f, -1, 1.625f, 0));
    EXPECT_TRUE(vectorNear(a / 0.5f, 3, -4, 6.5f, 0));
    // The factors 2, 0.5 and 3 multiply to 3, giving (4.5, -6, 9.75).
    KesVector scaledInPlace = a;
    scaledInPlace *= 2;
    scaledInPlace *= 0.5f;
    scaledInPlace *= 3.0;
    EXPECT_TRUE(vectorNear(scaledInPlace, 4.5f, -6, 9.75f, 0));
}

// The game's factor 0.01745 leaves a 90 degree turn slightly short; pi/180
// would land on 0 within 1e-7.
TEST(KesVector, RotationsUseTheGameDegreeFactor)
{
    const float shortfall = std::cos(90 * 0.01745f);  // about 0.000296
    // Keeps the shortfall above kTight, so the checks below can tell this factor from pi/180.
    ASSERT_GT(shortfall, 1e-4f);
    struct Case {
        const char* name;
        KesVector start;
        void (KesVector::*rotate)(float);
        KesVector expected;
    };
    // The leftover cosine stays in the starting component, while the sine part reaches ±1 within
    // kTight.
    const Case cases[] = {
        {"rotateY turns +x towards -z", {1, 0, 0}, &KesVector::rotateY, {shortfall, 0, -1}},
        {"rotateY turns +z towards +x", {0, 0, 1}, &KesVector::rotateY, {1, 0, shortfall}},
        {"rotateX turns +y towards +z", {0, 1, 0}, &KesVector::rotateX, {0, shortfall, 1}},
        {"rotateZ turns +x towards +y", {1, 0, 0}, &KesVector::rotateZ, {shortfall, 1, 0}},
    };
    for (const Case& c : cases) {
        KesVector v = c.start;
        // The flag is set to show that every rotation keeps it.
        v.upsideDown = true;
        (v.*c.rotate)(90);
        EXPECT_TRUE(vectorNear(v, c.expected.x, c.expected.y, c.expected.z, kTight)) << c.name;
        EXPECT_TRUE(v.upsideDown) << c.name;
    }
}

TEST(KesVector, CrossProductsAndTriangleNormals)
{
    const float a[3] = {1, 0, 0};
    const float b[3] = {0, 1, 0};
    // Starts filled with 5s and flagged, to show setCross overwrites all components but keeps the
    // flag.
    KesVector v(5, 5, 5, true);
    v.setCross(a, b);  // b x a
    EXPECT_TRUE(vectorNear(v, 0, 0, -1, 0));
    EXPECT_TRUE(v.upsideDown);

    const float p0[3] = {0, 0, 0};
    const float p1[3] = {2, 0, 0};
    const float p2[3] = {0, 3, 0};
    // packed holds the same three points in a row of nine floats. Worked: the edges (2, 0, 0) and
    // (0, 3, 0) cross to (0, 0, 6), which normalizes to (0, 0, 1).
    const float packed[9] = {0, 0, 0, 2, 0, 0, 0, 3, 0};
    const int i0[3] = {0, 0, 0};
    const int i1[3] = {2, 0, 0};
    const int i2[3] = {0, 3, 0};
    float out[4][3];
    calcNormal(p0, p1, p2, out[0]);
    calcNormal(packed, out[1]);
    calcNormal(i0, i1, i2, out[2]);
    calcNormal(0, 0, 0, 2, 0, 0, 0, 3, 0, out[3]);
    for (const float* n : out)
        EXPECT_TRUE(vectorNear(n, 0, 0, 1, 0));
    EXPECT_TRUE(vectorNear(normalOf(packed), 0, 0, 1, 0));

    KesVector flaggedNormal(9, 9, 9, true);
    flaggedNormal.setNormal(p0, p1, p2);
    EXPECT_TRUE(vectorNear(flaggedNormal, 0, 0, 1, 0));
    EXPECT_TRUE(flaggedNormal.upsideDown);
    flaggedNormal.setNormal(KesVector(p0), KesVector(p2), KesVector(p1));  // clockwise
    EXPECT_TRUE(vectorNear(flaggedNormal, 0, 0, -1, 0));

    // Collinear points give a zero cross product; the 7s are overwritten with zeros, not NaN.
    const float collinear[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    float degenerate[3] = {7, 7, 7};
    calcNormal(collinear, degenerate);
    EXPECT_TRUE(vectorNear(degenerate, 0, 0, 0, 0));
}

TEST(KesVector, AverageClearsTheOutputFirst)
{
    const float single[3] = {3, 6, 9};
    float out[3] = {100, 100, 100};
    // The argument list ends at nullptr; the 100s in out show it is cleared before summing.
    KesVector::average(out, single, nullptr);
    EXPECT_TRUE(vectorNear(out, 3, 6, 9, 0));

    const float a[3] = {0, 0, 0};
    const float b[3] = {3, 0, -3};
    const float c[3] = {0, 6, 6};
    out[0] = out[1] = out[2] = 100;
    // Worked: (0+3+0)/3 = 1, (0+0+6)/3 = 2, (0-3+6)/3 = 1.
    KesVector::average(out, a, b, c, nullptr);
    EXPECT_TRUE(vectorNear(out, 1, 2, 1, kTight));
}

// Pitching up by positive angles keeps turning the same way over the top:
// the flag flips the rotation axis once the horizontal part reverses.
TEST(KesVector, PitchTurnsOverTheVertical)
{
    KesVector up(1, 0, 0);
    up.pitch(90);
    // The 0.0003 left in x is the same degree-factor shortfall as in the rotation test.
    EXPECT_TRUE(vectorNear(up, 0.0003f, 1, 0, 1e-4f));
    EXPECT_FALSE(up.upsideDown);

    KesVector over(1, 0, 0);
    // Worked: 100 degrees passes the vertical, giving cos 100 = -0.1736 and sin 100 = 0.9848, and
    // sets the flag.
    over.pitch(100);
    EXPECT_TRUE(vectorNear(over, -0.1736f, 0.9848f, 0, kLoose));
    EXPECT_TRUE(over.upsideDown);

    // A further 10 degrees, 110 in all, gives (-0.342, 0.940) with the flag kept.
    over.pitch(10);
    EXPECT_TRUE(vectorNear(over, -0.342f, 0.940f, 0, kLoose));
    EXPECT_TRUE(over.upsideDown);

    KesVector down(0, 0, 1);  // a negative angle lowers it
    down.pitch(-30);
    // Worked: y = -sin 30 = -0.5 and z = cos 30 = 0.866.
    EXPECT_TRUE(vectorNear(down, 0, -0.5f, 0.866f, kLoose));
    EXPECT_FALSE(down.upsideDown);
}

TEST(KesVector, UpVectorTable)
{
    const float d = 0.70710678f;
    struct Case {
        KesVector direction;
        KesVector expected;
    };
    // Straight up, straight down and zero take fixed diagonal fall-backs. Otherwise the result
    // lies in the vertical plane of the direction, perpendicular to it, and a flagged input gives
    // the reversed vector with the flag kept.
    const Case cases[] = {
        {{0, 1, 0}, {-0.707f, 0, -0.707f}},
        {{0, -1, 0}, {0.707f, 0, 0.707f}},
        {{0, 1, 0, true}, {-0.707f, 0, -0.707f}},  // the fall-backs clear the flag
        {{0, 0, 0, true}, {0.707f, 0, 0.707f}},
        {{d, d, 0}, {-d, d, 0}},
        {{d, d, 0, true}, {d, -d, 0, true}},
        {{0, -d, d}, {0, d, d}},
    };
    for (const Case& c : cases) {
        KesVector up = c.direction.upVector();
        EXPECT_TRUE(vectorNear(up, c.expected.x, c.expected.y, c.expected.z, kTight))
            << c.direction.x << ", " << c.direction.y << ", " << c.direction.z;
        EXPECT_EQ(up.upsideDown, c.expected.upsideDown);
    }
}

}  // namespace
