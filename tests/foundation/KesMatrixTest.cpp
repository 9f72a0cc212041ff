/*
 * Tests for KesMatrix that check its products, inversions, rotations, translations and scales
 * against glm, and its point and direction transforms against hand-worked results. The tests treat
 * m as sixteen floats in the same column-major order glm uses: the translation sits in m[12..14],
 * and each column is four consecutive entries. sampleMatrices supplies one shared table of
 * invertible inputs, and each test copies from it before changing anything. The tests also cover
 * singular input, the helpers that load and reset a matrix, and dump writing rows to rep.txt.
 */
#include "KesMathTestSupport.h"
#include "KesMatrix.h"
#include "KesVector.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

const float kPi = 3.14159265f;

// A table of invertible matrices with different pivoting paths: identity,
// rigid motions, a scaled skew, a permutation (zeros on the diagonal forces
// row and column swaps) and a dense general matrix.
std::vector<KesMatrix> sampleMatrices()
{
    std::vector<KesMatrix> table;
    // A default-constructed matrix is the entry that IdentityIsFixedByInversionsAndTranspose
    // expects every inversion to keep exactly.
    table.emplace_back();

    KesMatrix rigid;
    rigid.translate(1, -2, 3);
    rigid.rotate(37, 0.6f, 0.0f, 0.8f);
    table.push_back(rigid);

    KesMatrix scaledSkew;
    scaledSkew.rotate(-120, 0, 1, 0);
    scaledSkew.scale(2, 0.5f, 3);
    // In column-major order m[4] is row 0 of column 1, so setting it adds a skew on top of the
    // rotate-then-scale product.
    scaledSkew.m[4] = 0.7f;
    table.push_back(scaledSkew);

    const float permutation[16] = {0, 0, 1, 0, 0, 0, 0, 2, 3, 0, 0, 0, 0, 4, 0, 0};
    table.push_back(matrixOf(permutation));

    const float dense[16] = {2, -1, 0.5f, 0.25f, 1, 3, -2, 0.1f, -0.5f, 2, 4, -0.3f, 7, -3, 1, 1.5f};
    table.push_back(matrixOf(dense));
    return table;
}

TEST(KesMatrix, IdentityIsFixedByInversionsAndTranspose)
{
    KesMatrix identity;
    // The four members share the signature void(), so one array of member pointers lets a single
    // loop run each of them on a fresh default matrix.
    void (KesMatrix::*operations[])() = {&KesMatrix::invert, &KesMatrix::invertByMinors,
                                         &KesMatrix::invertRotation, &KesMatrix::transpose};
    for (auto operation : operations) {
        KesMatrix m;
        (m.*operation)();
        // A tolerance of 0 demands bit-exact results, so any rounding on the identity path would
        // fail here.
        EXPECT_TRUE(matricesNear(m.m, identity.m, 0));
    }
}

TEST(KesMatrix, ProductsMatchGlmInBothOrders)
{
    const std::vector<KesMatrix> table = sampleMatrices();
    for (size_t i = 0; i < table.size(); ++i) {
        for (size_t j = 0; j < table.size(); ++j) {
            const glm::mat4 a = toGlm(table[i]);
            const glm::mat4 b = toGlm(table[j]);
            SCOPED_TRACE(testing::Message() << "a = #" << i << ", b = #" << j);

            // multiply combines on the right (a * b), while preMultiply and applyTo both produce b
            // * a; applyTo writes into its argument rather than into this.
            KesMatrix m = table[i];
            m.multiply(table[j]);
            EXPECT_TRUE(matricesNear(m, a * b, 1e-5f)) << "multiply";

            m = table[i];
            m.preMultiply(table[j]);
            EXPECT_TRUE(matricesNear(m, b * a, 1e-5f)) << "preMultiply";

            KesMatrix q = table[j];
            table[i].applyTo(q);
            EXPECT_TRUE(matricesNear(q, b * a, 1e-5f)) << "applyTo";
        }
    }
}

TEST(KesMatrix, ProductsWithItselfAreTrueSquares)
{
    for (const KesMatrix& original : sampleMatrices()) {
        const glm::mat4 square = toGlm(original) * toGlm(original);
        KesMatrix m = original;
        // Passing the matrix as its own argument checks that the product reads every input element
        // before overwriting it; otherwise the result would not be a true square.
        m.multiply(m);
        EXPECT_TRUE(matricesNear(m, square, 1e-5f)) << "multiply";
        m = original;
        m.preMultiply(m);
        EXPECT_TRUE(matricesNear(m, square, 1e-5f)) << "preMultiply";
        m = original;
        m.applyTo(m);
        EXPECT_TRUE(matricesNear(m, square, 1e-5f)) << "applyTo";
    }
}

TEST(KesMatrix, BothInversionsMatchGlm)
{
    const std::vector<KesMatrix> table = sampleMatrices();
    for (size_t i = 0; i < table.size(); ++i) {
        const glm::mat4 expected = glm::inverse(toGlm(table[i]));
        KesMatrix elimination = table[i];
        elimination.invert();
        EXPECT_TRUE(matricesNear(elimination, expected, 1e-5f)) << "invert #" << i;
        KesMatrix minors = table[i];
        minors.invertByMinors();
        EXPECT_TRUE(matricesNear(minors, expected, 1e-5f)) << "invertByMinors #" << i;
    }
}

// Random well-conditioned matrices reach every pivot choice; M . inverse(M)
// must come back to the identity.
TEST(KesMatrix, InvertSweepOfRandomMatrices)
{
    // A fixed seed keeps the 500 accepted cases the same on every run.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> element(-1.0f, 1.0f);
    const glm::mat4 identity(1.0f);
    int tested = 0;
    while (tested < 500) {
        float e[16];
        for (float& value : e)
            value = element(random);
        // Matrices with |det| below 0.05 are skipped as near-singular, so the 1e-3 tolerance on M
        // * inverse(M) stays meaningful.
        if (std::fabs(glm::determinant(toGlm(e))) < 0.05f)
            continue;
        ++tested;
        KesMatrix m = matrixOf(e);
        m.invert();
        // ASSERT stops at the first failing case, so one bad pivot path reports once rather than
        // flooding the output.
        ASSERT_TRUE(matricesNear(fromGlm(toGlm(e) * toGlm(m)), identity, 1e-3f)) << "case " << tested;
    }
}

TEST(KesMatrix, SingularMatricesAreLeftUnchanged)
{
    // Zero matrix; a column exactly twice another (elimination gets partway
    // before a pivot cancels to exactly 0); duplicate columns.
    const float zero[16] = {};
    // Elements 4 to 7 are twice elements 0 to 3, so the rank is 3; twinColumns repeats its first
    // column.
    const float rank3[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0.3f, 1, -0.7f, 1, 3, 7, 10, 13};
    const float twinColumns[16] = {1, 2, 3, 0, 1, 2, 3, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    for (const float* singular : {zero, rank3, twinColumns}) {
        KesMatrix m = matrixOf(singular);
        m.invert();
        // The comparison is a bitwise memcmp, so a failed inversion must not touch even one
        // element, not just return values close to the input.
        EXPECT_EQ(std::memcmp(m.m, singular, sizeof(m.m)), 0) << "invert";
        m.invertByMinors();
        EXPECT_EQ(std::memcmp(m.m, singular, sizeof(m.m)), 0) << "invertByMinors";
    }
}

TEST(KesMatrix, AxesInvertedGivesTheInversePlacement)
{
    const float axisX[3] = {0, 1, 0};
    const float axisY[3] = {-1, 0, 0};
    const float axisZ[3] = {0, 0, 1};
    const float origin[3] = {5, 0, 0};
    KesMatrix placed;
    placed.setFromAxes(axisX, axisY, axisZ, origin);
    // setFromAxes places the three axes in columns 0 to 2 and the origin in column 3.
    const float expectedPlaced[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    EXPECT_EQ(std::memcmp(placed.m, expectedPlaced, sizeof(placed.m)), 0);

    KesMatrix inverse;
    inverse.setFromAxesInverted(axisX, axisY, axisZ, origin);
    // The inverse holds the transposed 3x3 and the translation -(R^T * origin): with origin
    // (5,0,0), the dot products with the axes give (0,-5,0), which negates to (0,5,0).
    const float expected[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1};
    EXPECT_TRUE(matricesNear(inverse.m, expected, 1e-6f));
}

TEST(KesMatrix, RotationsTranslationsAndScalesMatchGlm)
{
    const KesMatrix base = sampleMatrices()[1];
    const glm::mat4 g = toGlm(base);
    // The game's factor 0.0174532925 is pi/180 to float precision.
    const float radians = glm::radians(33.0f);

    KesMatrix m = base;
    // rotate takes degrees and multiplies on the right, like glm::rotate(g, ...); rotateAngleAxis
    // takes the same four values packed as {angle, x, y, z}.
    m.rotate(33, 0, 0.6f, -0.8f);
    EXPECT_TRUE(matricesNear(m, glm::rotate(g, radians, glm::vec3(0, 0.6f, -0.8f)), 1e-5f)) << "rotate";

    m = base;
    const float angleAxis[4] = {33, 0, 0.6f, -0.8f};
    m.rotateAngleAxis(angleAxis);
    EXPECT_TRUE(matricesNear(m, glm::rotate(g, radians, glm::vec3(0, 0.6f, -0.8f)), 1e-5f)) << "rotateAngleAxis";

    m = base;
    const float axis[3] = {0.48f, 0.6f, 0.64f};
    m.rotateRadians(axis, 0.7f);
    // Unlike rotate, rotateRadians takes radians and puts the new rotation on the left of the
    // existing matrix.
    EXPECT_TRUE(matricesNear(m, glm::rotate(glm::mat4(1), 0.7f, glm::vec3(0.48f, 0.6f, 0.64f)) * g, 1e-5f))
        << "rotateRadians multiplies on the left";

    m = base;
    m.translate(1, 2, 3);
    EXPECT_TRUE(matricesNear(m, glm::translate(g, glm::vec3(1, 2, 3)), 1e-5f)) << "translate";
    m = base;
    const float by[3] = {1, 2, 3};
    // translateBy returns the same pointer it was handed.
    EXPECT_EQ(m.translateBy(by), by);
    EXPECT_TRUE(matricesNear(m, glm::translate(g, glm::vec3(1, 2, 3)), 1e-5f)) << "translateBy";

    m = base;
    m.scale(2, -1, 0.5f);
    EXPECT_TRUE(matricesNear(m, glm::scale(g, glm::vec3(2, -1, 0.5f)), 1e-6f)) << "scale";
    m = base;
    const float factors[3] = {2, -1, 0.5f};
    m.scaleBy(factors);
    EXPECT_TRUE(matricesNear(m, glm::scale(g, glm::vec3(2, -1, 0.5f)), 1e-6f)) << "scaleBy";
    m = base;
    m.scaleUniform(3);
    EXPECT_TRUE(matricesNear(m, glm::scale(g, glm::vec3(3)), 1e-6f)) << "scaleUniform";

    // Entry 4 is the dense matrix, which has no symmetry, so a wrong transpose cannot pass by
    // accident.
    m = sampleMatrices()[4];
    m.transpose();
    EXPECT_TRUE(matricesNear(m, glm::transpose(toGlm(sampleMatrices()[4])), 0)) << "transpose";
}

TEST(KesMatrix, QuarterTurnsAboutZMoveTheExpectedPoints)
{
    KesMatrix rotated;
    rotated.rotate(90, 0, 0, 1);
    KesVector p(1, 0, 0);
    rotated.transformPoint(p);
    EXPECT_TRUE(vectorNear(p, 0, 1, 0, 1e-6f));

    KesMatrix radians;
    const float axis[3] = {0, 0, 1};
    radians.rotateRadians(axis, kPi / 2);
    float q[3] = {1, 0, 0};
    radians.transformPoint(q);
    EXPECT_TRUE(vectorNear(q, 0, 1, 0, 1e-6f));

    // translate multiplies on the right, so the offset (1,2,3) is itself rotated 90 degrees about
    // z: the origin lands at (-2,1,3).
    rotated.translate(1, 2, 3);
    float origin[3] = {0, 0, 0};
    rotated.transformPoint(origin);
    EXPECT_TRUE(vectorNear(origin, -2, 1, 3, 1e-6f));
}

TEST(KesMatrix, RotateUsesTheAxisAsGiven)
{
    KesMatrix m;
    m.rotate(90, 0, 0, 2);
    KesVector p(1, 0, 0);
    m.transformPoint(p);
    // With cos 0 and sin 1, the sin*z cross term carries the axis length 2 into the y result, and
    // the (1-cos)*z*z diagonal term gives 4.
    EXPECT_TRUE(vectorNear(p, 0, 2, 0, 1e-5f));  // a unit axis would give (0, 1, 0)
    EXPECT_NEAR(m.m[10], 4.0f, 1e-5f);
}

TEST(KesMatrix, TransformPointIgnoresTheBottomRow)
{
    // Entries m[3], m[7] and m[11] hold 5, 6 and 7 and m[15] holds 9, yet the origin maps only to
    // column 3; no projective divide or bottom-row term is applied.
    float e[16] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 10, 20, 30, 9};
    KesMatrix m = matrixOf(e);
    float p[3] = {0, 0, 0};
    m.transformPoint(p);
    EXPECT_TRUE(vectorNear(p, 10, 20, 30, 0));
}

TEST(KesMatrix, TransformDirectionRotatesAndNormalizes)
{
    KesMatrix m;
    m.rotate(90, 0, 0, 1);
    m.scaleUniform(3);
    m.translate(4, 5, 6);
    float v[3] = {2, 0, 0};
    // The translation is dropped and the result is normalized, so the uniform factor of 3 and the
    // input length of 2 both cancel out.
    m.transformDirection(v);
    EXPECT_TRUE(vectorNear(v, 0, 1, 0, 1e-6f));
}

TEST(KesMatrix, InvertRotationTransposesARigidMotion)
{
    KesMatrix m;
    m.translate(1, 2, 3);
    m.rotate(30, 0, 1, 0);
    // For a rigid motion the result is the full transpose: the rotated-back 3x3, the translation
    // moved into m[3], m[7] and m[11], and zeros in m[12..14].
    m.invertRotation();

    KesMatrix back;
    back.rotate(-30, 0, 1, 0);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(m.m[4 * c + r], back.m[4 * c + r], 1e-6f) << "row " << r << " column " << c;
    EXPECT_TRUE(vectorNear(KesVector(m.m[3], m.m[7], m.m[11]), 1, 2, 3, 0));
    EXPECT_TRUE(vectorNear(KesVector(m.m[12], m.m[13], m.m[14]), 0, 0, 0, 0));
    EXPECT_EQ(m.m[15], 1.0f);
}

TEST(KesMatrix, LoadingHelpersAndIdentity)
{
    const int ints[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    KesMatrix m;
    m.setFromInts(ints);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], static_cast<float>(ints[i]));
    // data(0) returns the start of the m array.
    EXPECT_EQ(m.data(0), m.m);

    KesMatrix copy;
    copy.copyFrom(m);
    EXPECT_EQ(std::memcmp(copy.m, m.m, sizeof(m.m)), 0);
    copy.reset();
    // reset and setIdentity both restore the bytes of a default-constructed matrix.
    EXPECT_EQ(std::memcmp(copy.m, KesMatrix().m, sizeof(m.m)), 0);
    m.setIdentity();
    EXPECT_EQ(std::memcmp(m.m, KesMatrix().m, sizeof(m.m)), 0);
}

TEST(KesMatrix, DumpAppendsRowsToRepTxt)
{
    ScratchDir scratch;
    KesMatrix m;
    m.translate(5, -6, 7.5f);
    // Each dump call appends four rows to rep.txt, printing row r as m[r], m[4+r], m[8+r], m[12+r]
    // with six decimals, so the translation appears in the last column.
    m.dump();
    m.setIdentity();
    m.dump();
    // The second block follows the first, which shows that dump appends to the file rather than
    // truncating it.
    EXPECT_EQ(readTextFile(scratch.file("rep.txt")),
              "1.000000, 0.000000, 0.000000, 5.000000\n"
              "0.000000, 1.000000, 0.000000, -6.000000\n"
              "0.000000, 0.000000, 1.000000, 7.500000\n"
              "0.000000, 0.000000, 0.000000, 1.000000\n"
              "1.000000, 0.000000, 0.000000, 0.000000\n"
              "0.000000, 1.000000, 0.000000, 0.000000\n"
              "0.000000, 0.000000, 1.000000, 0.000000\n"
              "0.000000, 0.000000, 0.000000, 1.000000\n");
}

}  // namespace
