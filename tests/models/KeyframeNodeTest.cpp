/*
 * Checks KesKeyframeNode's evaluation by comparing matrixAt and applyFrameToMatrix against
 * matrices built by hand from the same keys. ThreeKeyNode holds the reference formula: an
 * interpolated translation, a partial turn towards the next rotation key, the full rotations of
 * every key reached so far, then an interpolated uniform scale. The remaining tests build small
 * nodes or parent chains directly and check rotation-key storage, single-key tracks, root-first
 * parent order, refused cycles, degenerate key frames, rebuilt rotation matrices and very deep
 * chains.
 */
#include "KesKeyframeNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const float kPi = 3.14159265f;

// Each of the 16 elements gets its own tolerance of 1e-4, so a failure names the element that
// differs.
void expectMatrixNear(const KesMatrix& expected, const KesMatrix& actual)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m[i], actual.m[i], 1e-4f) << "element " << i;
}

// Keys at frames 0, 10 and 20 on all three tracks.
struct ThreeKeyNode {
    KesKeyframeNode node;
    float positions[3][3] = {{0, 0, 0}, {10, 0, 0}, {10, 20, 0}};
    // Each rotation row is an angle in radians followed by an axis: key 0 turns 0.1 rad about x,
    // key 1 a quarter turn about z, key 2 a quarter turn about y.
    float rotations[3][4] = {{0.1f, 1, 0, 0}, {kPi / 2, 0, 0, 1}, {kPi / 2, 0, 1, 0}};
    float scales[3][3] = {{1, 1, 1}, {2, 2, 2}, {4, 4, 4}};
    ThreeKeyNode()
    {
        for (int k = 0; k < 3; ++k) {
            // Keys land on frames 0, 10 and 20 for all three tracks.
            node.addPositionKey(positions[k], 10 * k);
            node.addRotationKey(rotations[k], 10 * k);
            node.addScaleKey(scales[k], 10 * k);
        }
        // Rotation matrices are built only after every rotation key is in, before any evaluation.
        node.buildRotationMatrices();
    }
    // Converts a key angle to the negated degrees the node stores, so pi/2 gives -90.
    float degrees(int k) const { return rotations[k][0] * -180.0f / kPi; }
    // T(lerp position) . R(t x next angle) . R_k...R_0 . S(lerp scale); t < 0
    // means key k held with no partial turn.
    KesMatrix expected(int k, float t) const
    {
        KesMatrix m;
        // A negative t means a held key: u becomes 0 and next stays k, so each lerp returns key
        // k's values unchanged.
        const float u = t < 0 ? 0 : t;
        const int next = t < 0 ? k : k + 1;
        m.translate((1 - u) * positions[k][0] + u * positions[next][0],
                    (1 - u) * positions[k][1] + u * positions[next][1],
                    (1 - u) * positions[k][2] + u * positions[next][2]);
        if (t > 0)
            m.rotate(t * degrees(k + 1), rotations[k + 1][1], rotations[k + 1][2], rotations[k + 1][3]);
        // Applies the full turn of every key reached, from key k back to key 0, matching the
        // R_k...R_0 order in the formula above.
        for (int j = k; j >= 0; --j)
            m.rotate(degrees(j), rotations[j][1], rotations[j][2], rotations[j][3]);
        // Only the x scale is read because every fixture scale key is uniform.
        const float s = (1 - u) * scales[k][0] + u * scales[next][0];
        m.scale(s, s, s);
        return m;
    }
};

}  // namespace

TEST(KeyframeNode, RotationKeysAreStoredAsNegatedDegrees)
{
    KesKeyframeNode node;
    const float key[4] = {kPi / 2, 0, 0, 1};
    node.addRotationKey(key, 0);
    EXPECT_NEAR(node.rotationKeys[0][0], -90.0f, 1e-4f);
    EXPECT_EQ(node.node_id, -2);
    EXPECT_EQ(node.parent_id, -1);
}

TEST(KeyframeNode, KeySearchAndInterpolationTable)
{
    const ThreeKeyNode fixture;
    const struct {
        float frame;
        int k;
        float t;  // -1: key k held
    } cases[] = {
        {15.0f, 1, 0.5f},   // halfway from key 1 to key 2
        {25.0f, 2, -1},     // past the last key: key 2 held
        {10.0f, 1, -1},     // exactly on key 1: no partial turn
        {9.9f, 0, 0.99f},   // searched with frame 9, d = 9.9
        {0.0f, 0, -1},
    };
    // Frame 15 lies between the keys at 10 and 20, so t = (15 - 10) / 10 = 0.5; frame 9.9 gives t
    // = 9.9 / 10 = 0.99 towards key 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        expectMatrixNear(fixture.expected(c.k, c.t), fixture.node.matrixAt(c.frame));
    }
}

TEST(KeyframeNode, FrameZeroByIndexEqualsFrameZeroByKeySearch)
{
    ThreeKeyNode fixture;
    KesMatrix byIndex;
    // applyFrameToMatrix writes into a caller-supplied matrix; at frame 0 it must agree with
    // matrixAt's key search.
    fixture.node.applyFrameToMatrix(byIndex, 0.0f);
    expectMatrixNear(fixture.node.matrixAt(0.0f), byIndex);
}

TEST(KeyframeNode, OneKeyTrackAlwaysGivesThatKeyAndNoTrackDoesNothing)
{
    KesKeyframeNode node;
    const float position[3] = {1, 2, 3};
    node.addPositionKey(position, 5);
    // Frames before, on and after the single key at 5 all give translate(1, 2, 3), because the
    // empty rotation and scale tracks add nothing.
    for (float frame : {0.0f, 5.0f, 50.0f}) {
        KesMatrix expected;
        expected.translate(1, 2, 3);
        expectMatrixNear(expected, node.matrixAt(frame));
    }
}

TEST(KeyframeNode, ParentChainIsAppliedRootFirst)
{
    KesKeyframeNode parent;
    KesKeyframeNode child;
    const float shift[3] = {100, 0, 0};
    const float turn[4] = {-kPi / 2, 0, 0, 1};  // +90 degrees about z
    parent.addPositionKey(shift, 0);
    child.addRotationKey(turn, 0);
    child.buildRotationMatrices();
    ASSERT_TRUE(child.setParent(&parent));
    // The child's turn maps (1, 0, 0) to (0, 1, 0), then the parent's shift adds 100 in x, giving
    // (100, 1, 0); the opposite order would give (0, 101, 0).
    float p[3] = {1, 0, 0};
    child.matrixAt(0).transformPoint(p);
    EXPECT_NEAR(p[0], 100, 1e-4f);
    EXPECT_NEAR(p[1], 1, 1e-4f);
    KesMatrix byIndex;
    child.applyFrameToMatrix(byIndex, 0);
    expectMatrixNear(child.matrixAt(0), byIndex);
}

TEST(KeyframeNode, ParentLinksThatCloseACycleAreRefused)
{
    KesKeyframeNode a, b, c;
    EXPECT_FALSE(a.setParent(&a));
    EXPECT_TRUE(b.setParent(&a));
    EXPECT_TRUE(c.setParent(&b));
    // With c under b and b under a, making c a's parent would close the loop a, c, b, a.
    EXPECT_FALSE(a.setParent(&c));
    // A refused link leaves the parent pointer untouched.
    EXPECT_EQ(a.parent, nullptr);
    KesMatrix m;
    c.applyFrameToMatrix(m, 0);  // terminates
    c.matrixAt(3);
}

TEST(KeyframeNode, EqualOrFallingKeyFramesHoldTheKeyInsteadOfDividingByZero)
{
    KesKeyframeNode node;
    const float first[3] = {1, 0, 0};
    const float second[3] = {2, 0, 0};
    const float turn[4] = {1, 0, 0, 1};
    node.addPositionKey(first, 5);
    node.addPositionKey(second, 5);
    node.addRotationKey(turn, 5);
    node.addRotationKey(turn, 5);
    node.addScaleKey(first, 9);
    node.addScaleKey(second, 3);
    node.buildRotationMatrices();
    // Frame 2 precedes every key, and the position keys share frame 5, so the first position key
    // is held: m[12], the x translation, is 1 with no zero or negative frame gap used as a
    // divisor.
    const KesMatrix m = node.matrixAt(2.0f);
    for (float v : m.m)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(m.m[12], 1, 1e-5f);
}

TEST(KeyframeNode, RotationMatricesAreRebuiltFromEmpty)
{
    KesKeyframeNode node;
    const float turn[4] = {0.5f, 0, 1, 0};
    node.addRotationKey(turn, 0);
    node.buildRotationMatrices();
    node.addRotationKey(turn, 10);
    node.buildRotationMatrices();
    // The second build holds two matrices, not three, so building starts again from an empty list.
    ASSERT_EQ(node.rotationMatrices.size(), 2u);
    KesMatrix expected;
    // The matrix for key 1 carries both equal turns about y, so its angle is twice the stored one.
    expected.rotate(node.rotationKeys[0][0] * 2, 0, 1, 0);
    expectMatrixNear(expected, node.rotationMatrices[1]);
}

TEST(KeyframeNode, DeepParentChainsAreWalkedWithoutRecursion)
{
    // A crafted file can chain nodes far deeper than any real rig; each
    // ancestor shifts by one along x.
    const int depth = 100000;
    // Each of the 100000 nodes moves one unit along x, so the leaf's total x translation equals
    // the depth.
    std::vector<KesKeyframeNode> chain(depth);
    const float step[3] = {1, 0, 0};
    for (KesKeyframeNode& node : chain)
        node.addPositionKey(step, 0);
    // Each node hangs under the one before it, leaving chain[0] as the root.
    for (int i = depth - 1; i > 0; --i)
        ASSERT_TRUE(chain[i].setParent(&chain[i - 1]));
    EXPECT_NEAR(chain.back().matrixAt(0).m[12], depth, 1e-3f);
    KesMatrix byIndex;
    chain.back().applyFrameToMatrix(byIndex, 0);
    EXPECT_NEAR(byIndex.m[12], depth, 1e-3f);
}
