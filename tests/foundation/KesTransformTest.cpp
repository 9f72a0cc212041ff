/*
 * Checks KesTransform against glm and hand-worked matrices. The composed matrix from glMatrix is
 * the rotation, then the scale, then the translation, all in column-major 16-float arrays with the
 * translation in elements 12 to 14. Own-axis turns multiply rotationMatrix on the right and
 * world-axis turns multiply it on the left, and alignTo rebuilds the orientation from a heading.
 * Several tests depend on call order, because fields changed directly only reach glMatrix when
 * something recomposes it. A zero own-axis turn leaves glMatrix stale, while a zero world-axis
 * turn recomposes it.
 */
#include "KesMathTestSupport.h"
#include "KesTransform.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstring>
#include <random>

namespace {

const glm::vec3 kX(1, 0, 0);
const glm::vec3 kY(0, 1, 0);
const glm::vec3 kZ(0, 0, 1);

// Uses pi in double before casting to float, so the glm references get float-accurate radians.
float radiansOf(float degrees)
{
    return static_cast<float>(degrees * 3.14159265 / 180.0);
}

// The matrix is column-major, so elements 4c to 4c+2 are where rotation sends axis c; c = 0 gives
// the own x axis.
KesVector column(const KesTransform& t, int c)
{
    const float* m = t.rotationMatrix.m;
    return KesVector(m[4 * c], m[4 * c + 1], m[4 * c + 2]);
}

// Returns false at the first NaN or infinity among the 16 entries.
bool allFinite(const float* m)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i]))
            return false;
    return true;
}

TEST(KesTransform, NewAndTranslatedTransformsComposeToIdentityPlusShift)
{
    KesTransform t;
    // A tolerance of 0 demands exact equality with the identity.
    EXPECT_TRUE(matricesNear(t.glMatrix(), KesMatrix().m, 0));
    EXPECT_TRUE(vectorNear(*t.scale(), 1, 1, 1, 0));

    t.setTranslation(1, 2, 3);
    KesMatrix expected;
    expected.m[12] = 1;
    expected.m[13] = 2;
    expected.m[14] = 3;
    EXPECT_TRUE(matricesNear(t.glMatrix(), expected.m, 0));
}

TEST(KesTransform, TranslationForms)
{
    KesTransform t;
    const float offset[3] = {10, 20, 30};
    t.translate(1, 2, 3);
    t.translate(KesVector(1, 1, 1, true));
    t.translate(offset);
    // Worked sums: 1+1+10 = 12, 2+1+20 = 23, 3+1+30 = 34.
    EXPECT_TRUE(vectorNear(t.getTranslation(), 12, 23, 34, 0));
    EXPECT_FALSE(t.translation()->upsideDown);  // keeps its own flag
    // glMatrix already carries the translation without any explicit update call.
    EXPECT_EQ(t.glMatrix()[12], 12.0f);
    EXPECT_EQ(t.glMatrix()[14], 34.0f);

    t.setTranslation(offset);
    EXPECT_TRUE(vectorNear(*t.translation(), 10, 20, 30, 0));
    t.setTranslation(KesVector(-1, -2, -3));
    // The pointer form reads three floats starting at element 12.
    EXPECT_TRUE(vectorNear(KesVector(t.glMatrix() + 12), -1, -2, -3, 0));
}

// A model point is rotated, then scaled along the WORLD axes, then moved.
TEST(KesTransform, ComposedMatrixRotatesThenScalesThenTranslates)
{
    KesTransform t;
    t.setScale(2);
    t.rotateY(90);
    t.setTranslation(1, 2, 3);
    // A uniform scale commutes with the rotation, so the upper 3x3 block is exactly twice
    // rotationMatrix.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(t.glMatrix()[4 * c + r], 2 * t.rotationMatrix.m[4 * c + r]);
    // Worked: rotateY(90) takes (1, 0, 0) to (0, 0, -1), scaling by 2 gives (0, 0, -2), and adding
    // (1, 2, 3) gives (1, 2, 1).
    float p[3] = {1, 0, 0};
    t.transformPoint(p);
    EXPECT_TRUE(vectorNear(p, 1, 2, 1, 1e-6f));

    // The scale is changed through the pointer, so update is called before transformPoint reads
    // the composed matrix.
    t.scale()->set(1, 2, 3);
    t.update();
    float q[3] = {1, 0, 0};  // R: (0, 0, -1); S: (0, 0, -3); T: (1, 2, 0)
    t.transformPoint(q);
    EXPECT_TRUE(vectorNear(q, 1, 2, 0, 1e-6f));

    t.setScale(3);
    // scaleBy multiplies the current scale on every axis: 3 times 2 gives 6.
    t.scaleBy(2);
    EXPECT_EQ(t.scaleX(), 6.0f);
    EXPECT_TRUE(vectorNear(*t.scale(), 6, 6, 6, 0));

    // After this the composed matrix has zeros in elements 12 to 14.
    t.updateWithoutTranslation();
    EXPECT_TRUE(vectorNear(KesVector(t.glMatrix() + 12), 0, 0, 0, 0));
}

// Own-axis turns multiply on the right, world-axis turns on the left.
TEST(KesTransform, OwnAndWorldRotationSequencesMatchGlm)
{
    // The fixed seed makes the 40-step sequence of random turns repeatable.
    std::mt19937 random(99);
    std::uniform_int_distribution<int> pick(0, 5);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    // Indices 0 to 2 are own-axis turns and 3 to 5 are world-axis turns; axes[] lines up with this
    // table.
    void (KesTransform::*operations[])(float) = {&KesTransform::rotateX,      &KesTransform::rotateY,
                                                 &KesTransform::rotateZ,      &KesTransform::rotateWorldX,
                                                 &KesTransform::rotateWorldY, &KesTransform::rotateWorldZ};
    const glm::vec3 axes[] = {kX, kY, kZ, kX, kY, kZ};

    KesTransform t;
    glm::mat4 expected(1.0f);
    for (int step = 0; step < 40; ++step) {
        int op = pick(random);
        float degrees = angle(random);
        (t.*operations[op])(degrees);
        glm::mat4 turn = glm::rotate(glm::mat4(1.0f), radiansOf(degrees), axes[op]);
        // The 1e-4 tolerance allows for rounding drift over 40 chained products.
        expected = op < 3 ? expected * turn : turn * expected;
        ASSERT_TRUE(matricesNear(t.rotationMatrix, expected, 1e-4f)) << "step " << step;
    }
}

TEST(KesTransform, OwnAxisExamples)
{
    KesTransform own;
    own.rotateY(90);
    own.rotateX(90);  // own x now lies along world -z
    // Own y is turned by 90 degrees about an axis along world -z, which brings it to world +x.
    EXPECT_TRUE(vectorNear(column(own, 1), 1, 0, 0, 1e-6f));

    KesTransform world;
    world.rotateX(90);
    // Worked: rotateX(90) leaves own x at +x and sends own y to +z; the world y turn then takes +x
    // to -z and +z to +x.
    world.rotateWorldY(90);
    EXPECT_TRUE(vectorNear(column(world, 0), 0, 0, -1, 1e-6f));
    EXPECT_TRUE(vectorNear(column(world, 1), 1, 0, 0, 1e-6f));
}

TEST(KesTransform, ZeroOwnTurnDoesNothingZeroWorldTurnRecomposes)
{
    KesTransform t;
    t.rotateY(30);
    // glMatrix element 12 stays 0 until something recomposes.
    t.translationVector.x = 9;  // changed behind update's back
    const KesTransform before = t;

    t.rotateX(0);
    t.rotateY(0);
    t.rotateZ(0);
    EXPECT_TRUE(matricesNear(t.glMatrix(), before.glMatrix(), 0));  // not recomputed
    EXPECT_EQ(t.glMatrix()[12], 0.0f);

    // A zero world turn keeps the rotation but recomposes, so the direct x = 9 reaches glMatrix.
    t.rotateWorldY(0);
    EXPECT_TRUE(matricesNear(t.rotationMatrix.m, before.rotationMatrix.m, 0));
    EXPECT_EQ(t.glMatrix()[12], 9.0f);
}

TEST(KesTransform, AlignToTable)
{
    const float c30 = std::cos(radiansOf(30));
    const float s30 = std::sin(radiansOf(30));
    struct Case {
        KesVector heading;
        glm::mat4 expected;
    };
    const glm::mat4 identity(1.0f);
    // Each expected rotation is a yaw about y, then a pitch about the own z axis, then a 90 degree
    // roll about the own x axis, with zero terms left out; straight up uses a yaw of -90.
    const Case cases[] = {
        {{1, 0, 0}, glm::rotate(identity, radiansOf(90), kX)},
        {{0, 0, -1}, glm::rotate(glm::rotate(identity, radiansOf(90), kY), radiansOf(90), kX)},
        {{0, 0, 1}, glm::rotate(glm::rotate(identity, radiansOf(-90), kY), radiansOf(90), kX)},
        {{c30, -s30, 0}, glm::rotate(glm::rotate(identity, radiansOf(-30), kZ), radiansOf(90), kX)},
        {{0, 1, 0}, glm::rotate(glm::rotate(glm::rotate(identity, radiansOf(-90), kY), radiansOf(90), kZ),
                                radiansOf(90), kX)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heading.x << ", " << c.heading.y << ", " << c.heading.z);
        KesTransform t;
        t.rotateZ(77);  // alignTo replaces the orientation
        t.alignTo(c.heading);
        EXPECT_TRUE(matricesNear(t.rotationMatrix, c.expected, 1e-5f));
        // For these unit headings the own x axis ends up along the heading itself.
        EXPECT_TRUE(vectorNear(column(t, 0), c.heading.x, c.heading.y, c.heading.z, 1e-5f));

        KesTransform explicitRoll;
        // Bit-for-bit equality shows that leaving out the roll gives the same result as a roll of
        // 90.
        explicitRoll.alignTo(c.heading, 90);
        EXPECT_TRUE(matricesNear(explicitRoll.rotationMatrix.m, t.rotationMatrix.m, 0));
    }
}

TEST(KesTransform, AlignToLeavesTheComposedMatrixCurrent)
{
    KesTransform t;
    t.setScale(2);
    t.setTranslation(4, 5, 6);
    t.rotateY(45);
    t.alignTo(KesVector(1, 0, 0), 0);  // no pitch and no roll: nothing else would recompose
    // Heading +x with roll 0 gives the identity rotation and discards rotateY(45), leaving 2I with
    // translation (4, 5, 6).
    const float expected[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 4, 5, 6, 1};
    EXPECT_TRUE(matricesNear(t.glMatrix(), expected, 1e-6f));
}

// Single-precision cosines of unit headings round past 1 (acos would give
// NaN); the sweep must hit such headings and still give a finite placement
// with the own x axis along the heading.
TEST(KesTransform, AlignToSweepNeverGivesNaN)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> component(-1.0f, 1.0f);
    // Counts headings whose normalized horizontal part gives a dot product above 1 or an x above 1
    // in float.
    int roundedPastOne = 0;
    for (int i = 0; i < 8192; ++i) {
        KesVector heading;
        // The first 4096 headings are evenly spaced round the horizontal circle; the rest are
        // random points in the cube, normalized.
        if (i < 4096) {
            float a = 2.0f * 3.14159265f * static_cast<float>(i) / 4096.0f;
            heading.set(std::cos(a), 0.0f, std::sin(a));
        } else {
            heading.set(component(random), component(random), component(random));
        }
        heading.normalize();
        KesVector horizontal(heading.x, 0, heading.z);
        horizontal.normalize();
        if (horizontal.dot(heading) > 1.0f || std::fabs(horizontal.x) > 1.0f)
            ++roundedPastOne;

        KesTransform t;
        t.alignTo(heading, 80);
        ASSERT_TRUE(allFinite(t.glMatrix())) << heading.x << ", " << heading.y << ", " << heading.z;
        ASSERT_TRUE(vectorNear(column(t, 0), heading.x, heading.y, heading.z, 2e-3f))
            << heading.x << ", " << heading.y << ", " << heading.z;
    }
    // Guards that the sweep actually hit the rounding case it exists to exercise.
    EXPECT_GT(roundedPastOne, 0);

    KesTransform raceStart;  // the non-unit start heading
    raceStart.alignTo(KesVector(-1, 0, 1), 80);
    EXPECT_TRUE(allFinite(raceStart.glMatrix()));
    // (-1, 0, 1) normalizes to components of about 0.7071, so alignTo must normalize the heading
    // itself.
    EXPECT_TRUE(vectorNear(column(raceStart, 0), -0.70710678f, 0, 0.70710678f, 1e-6f));
}

TEST(KesTransform, PlacementRecordsAndPlace)
{
    // Record layout: position x, y, z, then an angle in degrees and its axis; the expected matrix
    // is translate (1, 2, 3), then 90 degrees about z.
    const float record[7] = {1, 2, 3, 90, 0, 0, 1};
    const float position[3] = {1, 2, 3};
    const float angleAxis[4] = {90, 0, 0, 1};
    const int intRecord[7] = {1, 2, 3, 90, 0, 0, 1};
    const int intPosition[3] = {1, 2, 3};
    const int intAngleAxis[4] = {90, 0, 0, 1};
    const glm::mat4 expected =
        glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)), radiansOf(90), kZ);
    const KesTransform forms[] = {KesTransform(record), KesTransform(position, angleAxis),
                                  KesTransform(intRecord), KesTransform(intPosition, intAngleAxis)};
    for (const KesTransform& t : forms) {
        EXPECT_TRUE(matricesNear(t.glMatrix(), glm::value_ptr(expected), 1e-6f));
        EXPECT_TRUE(vectorNear(*t.scale(), 1, 1, 1, 0));
    }

    KesTransform placed;
    placed.rotateX(90);
    const float placement[7] = {4, 5, 6, 90, 0, 1, 0};
    // The expected RY(90) * RX(90) shows place applies its turn on the left of the existing
    // rotation instead of replacing it, and sets the translation to (4, 5, 6).
    placed.place(placement);
    const glm::mat4 turned = glm::rotate(glm::mat4(1.0f), radiansOf(90), kY) *
                             glm::rotate(glm::mat4(1.0f), radiansOf(90), kX);
    EXPECT_TRUE(matricesNear(placed.rotationMatrix, turned, 1e-6f));
    EXPECT_TRUE(vectorNear(KesVector(placed.glMatrix() + 12), 4, 5, 6, 0));
}

TEST(KesTransform, CopiesAndComposedAccessors)
{
    KesTransform t;
    t.rotateZ(25);
    t.setScale(1.5f);
    t.setTranslation(7, 8, 9);
    // The flag is set only on the original; the copy comes out with it clear.
    t.translationVector.upsideDown = true;

    KesTransform copy(t);
    EXPECT_TRUE(matricesNear(copy.glMatrix(), t.glMatrix(), 0));
    EXPECT_TRUE(matricesNear(copy.rotation()->m, t.rotation()->m, 0));
    // The copy's rotationData(0) points at its own rotationMatrix, not at the source's.
    EXPECT_EQ(copy.rotationData(0), &copy.rotationMatrix);
    EXPECT_TRUE(vectorNear(copy.getTranslation(), 7, 8, 9, 0));
    EXPECT_FALSE(copy.translationVector.upsideDown);
    EXPECT_EQ(copy.scaleX(), 1.5f);

    const glm::mat4 composed = toGlm(t.glMatrix());
    KesMatrix q;
    q.rotate(40, 1, 0, 0);
    const glm::mat4 before = toGlm(q);
    // applyTo multiplies q on the right by the composed matrix.
    t.applyTo(q);
    EXPECT_TRUE(matricesNear(q, before * composed, 1e-6f));

    float p[3] = {1, -2, 0.5f};
    // The glm reference treats the point as homogeneous with w = 1.
    const glm::vec4 expected = composed * glm::vec4(1, -2, 0.5f, 1);
    t.transformPoint(p);
    EXPECT_TRUE(vectorNear(p, expected.x, expected.y, expected.z, 1e-5f));
}

}  // namespace
