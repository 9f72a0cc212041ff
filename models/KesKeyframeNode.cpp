/*
 * Evaluates keyframe tracks as matrices. findKey finds the key for a frame, and trackValue and
 * fractionToNext interpolate linearly towards the next key. matrixAt multiplies each node's local
 * matrix along the parent chain, starting at the root. Rotation keys are stored in degrees, and
 * buildRotationMatrices has to run after the last addRotationKey, because the frame lookups read
 * its cached products. The by-index variants skip the frame search and treat key i as frame i.
 */
#include "KesKeyframeNode.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Example: frames {0,10,20} and frame 15.5 give k = 1 and d = 5.5.
struct KeyPosition {
    int k;    // last key at or before the frame (key 0 counts as the start)
    float d;  // frame minus the start of key k
};

// The frame truncated toward zero, kept inside the int range.
int wholeFrame(float frame)
{
    // NaN fails every comparison and ends up as 0. Values below -2e9 are clamped to -2000000000.
    if (!(frame > -2.0e9f))
        return frame > 0 ? 2000000000 : (frame < 0 ? -2000000000 : 0);
    return frame < 2.0e9f ? int(frame) : 2000000000;
}

KeyPosition findKey(const std::vector<int>& frames, float frame)
{
    const int whole = wholeFrame(frame);
    KeyPosition found{0, 0.0f};
    int start = 0;
    // The loop starts at 1, so key 0 counts as the start even if its frame is later. It stops at
    // the first key after the whole frame, which assumes the frames rise.
    for (size_t i = 1; i < frames.size() && frames[i] <= whole; ++i) {
        found.k = int(i);
        start = frames[i];
    }
    found.d = frame - float(start);
    return found;
}

// Fraction of the way from key k to key k + 1, or -1 when the keys do not
// rise (equal or falling frames would divide by zero): then key k holds.
float fractionToNext(const std::vector<int>& frames, const KeyPosition& at)
{
    // Using int64_t means the difference of two extreme ints cannot overflow. In the example above
    // the span is 10, so t = 5.5 / 10 = 0.55.
    const int64_t span = int64_t(frames[at.k + 1]) - frames[at.k];
    if (span <= 0)
        return -1.0f;
    return at.d / float(span);
}

std::array<float, 3> lerp(const std::array<float, 3>& a, const std::array<float, 3>& b, float t)
{
    return {(1 - t) * a[0] + t * b[0], (1 - t) * a[1] + t * b[1], (1 - t) * a[2] + t * b[2]};
}

std::array<float, 4> lerp(const std::array<float, 4>& a, const std::array<float, 4>& b, float t)
{
    std::array<float, 4> out{};
    for (int i = 0; i < 4; ++i)
        out[i] = (1 - t) * a[i] + t * b[i];
    return out;
}

// Value of a track at a frame: key k held at or past the last key, else the
// interpolation towards key k + 1.
const std::array<float, 3> trackValue(const std::vector<std::array<float, 3>>& keys,
                                      const std::vector<int>& frames, const KeyPosition& at)
{
    if (size_t(at.k) + 1 >= keys.size())
        return keys[at.k];
    const float t = fractionToNext(frames, at);
    if (t < 0)
        return keys[at.k];
    return lerp(keys[at.k], keys[at.k + 1], t);
}

// Keys taken by index: interpolate keys i and i + 1 when key i + 2 exists,
// else key i when key i + 1 exists, else the last key.
template <size_t N>
std::array<float, N> keyByIndex(const std::vector<std::array<float, N>>& keys, int i, float d)
{
    // Example with 3 keys: i = 0 interpolates keys 0 and 1, i = 1 returns key 1, and i = 2 or a
    // negative i (which wraps to a huge size_t) returns key 2.
    const size_t count = keys.size();
    if (size_t(i) + 2 < count)
        return lerp(keys[i], keys[i + 1], d);
    if (size_t(i) + 1 < count)
        return keys[i];
    return keys.back();
}

// The parent chain from the root down to the node. Walked without recursion:
// a crafted file can nest nodes tens of thousands deep.
std::vector<const KesKeyframeNode*> chainFromRoot(const KesKeyframeNode* node)
{
    std::vector<const KesKeyframeNode*> chain;
    // The walk goes up through the parents until it reaches null, and the reverse then puts the
    // root first.
    for (; node; node = node->parent)
        chain.push_back(node);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

}  // namespace

void rotateLikeGl(KesMatrix& matrix, float degrees, float x, float y, float z)
{
    // A NaN length also fails this test, so a NaN axis leaves the matrix unchanged.
    const float length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 1.0e-4f))
        return;
    matrix.rotate(degrees, x / length, y / length, z / length);
}

KesKeyframeNode::KesKeyframeNode()
{
    clear();
}

void KesKeyframeNode::clear()
{
    // Zeroing the whole name means the characters set later are always terminated. Because
    // setNameChar never writes the last byte, it stays 0.
    std::memset(name, 0, sizeof name);
    pivot_point[0] = pivot_point[1] = pivot_point[2] = 0.0f;
    parent = nullptr;
    node_id = -2;
    parent_id = -1;
}

void KesKeyframeNode::setNameChar(char c, int position)
{
    if (position >= 0 && position < int(sizeof name) - 1)
        name[position] = c;
}

void KesKeyframeNode::setPivot(const float pivot[3])
{
    std::memcpy(pivot_point, pivot, sizeof pivot_point);
}

bool KesKeyframeNode::setParent(KesKeyframeNode* node)
{
    // The walk goes up from the proposed parent, so both this node and any of its descendants are
    // refused. A null parent is accepted and detaches the node.
    for (const KesKeyframeNode* up = node; up; up = up->parent)
        if (up == this)
            return false;
    parent = node;
    return true;
}

void KesKeyframeNode::addPositionKey(const float values[3], int frame)
{
    positionKeys.push_back({values[0], values[1], values[2]});
    positionFrames.push_back(frame);
}

void KesKeyframeNode::addScaleKey(const float values[3], int frame)
{
    scaleKeys.push_back({values[0], values[1], values[2]});
    scaleFrames.push_back(frame);
}

void KesKeyframeNode::addRotationKey(const float values[4], int frame)
{
    // Example: an angle of π/2 radians is stored as -90.
    rotationKeys.push_back({values[0] * -180.0f / 3.14159265f, values[1], values[2], values[3]});
    rotationFrames.push_back(frame);
}

void KesKeyframeNode::buildRotationMatrices()
{
    rotationMatrices.clear();
    for (size_t i = 0; i < rotationKeys.size(); ++i) {
        KesMatrix accumulated;
        // k runs from i down to 0, which is the order of the product R_i … R_0. Building the cache
        // costs time quadratic in the number of keys.
        for (size_t k = i + 1; k-- > 0;) {
            const std::array<float, 4>& key = rotationKeys[k];
            rotateLikeGl(accumulated, key[0], key[1], key[2], key[3]);
        }
        rotationMatrices.push_back(accumulated);
    }
}

KesMatrix KesKeyframeNode::localMatrixAt(float frame) const
{
    KesMatrix matrix;
    if (!positionKeys.empty()) {
        // The translation goes onto the matrix before the rotation and the scale.
        const std::array<float, 3> p = trackValue(positionKeys, positionFrames, findKey(positionFrames, frame));
        matrix.translate(p[0], p[1], p[2]);
    }
    multiplyRotationScaleAt(matrix, frame);
    return matrix;
}

void KesKeyframeNode::multiplyRotationScaleAt(KesMatrix& matrix, float frame) const
{
    if (!rotationKeys.empty()) {
        const KeyPosition at = findKey(rotationFrames, frame);
        // Exactly on a key's frame (d = 0) no partial turn is added. Otherwise the matrix turns by
        // t times the next key's relative angle. Example: a next angle of -90 with t = 0.55 gives
        // -49.5 degrees.
        if (size_t(at.k) + 1 < rotationKeys.size() && at.d > 0) {
            const float t = fractionToNext(rotationFrames, at);
            if (t >= 0) {
                const std::array<float, 4>& next = rotationKeys[at.k + 1];
                rotateLikeGl(matrix, t * next[0], next[1], next[2], next[3]);
            }
        }
        // If keys were added after the last buildRotationMatrices, keys beyond the cache get no
        // accumulated rotation.
        if (size_t(at.k) < rotationMatrices.size())
            matrix.multiply(rotationMatrices[at.k]);
    }
    if (!scaleKeys.empty()) {
        const std::array<float, 3> s = trackValue(scaleKeys, scaleFrames, findKey(scaleFrames, frame));
        matrix.scale(s[0], s[1], s[2]);
    }
}

KesMatrix KesKeyframeNode::matrixAt(float frame) const
{
    KesMatrix matrix;
    // Starting at the root puts the parents' transforms to the left of the node's own transform.
    for (const KesKeyframeNode* node : chainFromRoot(this))
        matrix.multiply(node->localMatrixAt(frame));
    return matrix;
}

void KesKeyframeNode::applyFrame(float frame) const
{
    glMultMatrixf(matrixAt(frame).data(0));
}

void KesKeyframeNode::translatePivot() const
{
    glTranslatef(-pivot_point[0], -pivot_point[1], -pivot_point[2]);
}

void KesKeyframeNode::applyFrameToMatrix(KesMatrix& matrix, float frame) const
{
    // Frames below 0 use index 0, and d keeps the fractional part used to interpolate.
    int index = wholeFrame(frame);
    if (index < 0)
        index = 0;
    const float d = frame - float(index);
    for (const KesKeyframeNode* node : chainFromRoot(this)) {
        if (!node->positionKeys.empty()) {
            const std::array<float, 3> p = keyByIndex(node->positionKeys, index, d);
            matrix.translate(p[0], p[1], p[2]);
        }
        if (!node->rotationKeys.empty()) {
            const std::array<float, 4> r = keyByIndex(node->rotationKeys, index, d);
            // Here the stored relative key is used directly rather than the cached product.
            matrix.rotate(r[0], r[1], r[2], r[3]);
        }
        if (!node->scaleKeys.empty()) {
            const std::array<float, 3> s = keyByIndex(node->scaleKeys, index, d);
            matrix.scale(s[0], s[1], s[2]);
        }
    }
}

void KesKeyframeNode::translatePivotMatrix(KesMatrix& matrix) const
{
    matrix.translate(-pivot_point[0], -pivot_point[1], -pivot_point[2]);
}

KesMatrix KesKeyframeNode::rotationScaleByIndex(float frame) const
{
    KesMatrix matrix;
    const int index = wholeFrame(frame);
    for (const KesKeyframeNode* node : chainFromRoot(this)) {
        if (!node->rotationKeys.empty()) {
            // An index outside the range falls back to key 0. This includes the index of the last
            // key, because index + 1 must be below the size.
            const bool inRange = index >= 0 && size_t(index) + 1 < node->rotationKeys.size();
            const std::array<float, 4>& r = node->rotationKeys[inRange ? index : 0];
            rotateLikeGl(matrix, r[0], r[1], r[2], r[3]);
        }
        if (!node->scaleKeys.empty()) {
            const bool inRange = index >= 0 && size_t(index) + 1 < node->scaleKeys.size();
            const std::array<float, 3>& s = node->scaleKeys[inRange ? index : 0];
            matrix.scale(s[0], s[1], s[2]);
        }
    }
    return matrix;
}

void KesKeyframeNode::applyFrameRotationScale(float frame) const
{
    glMultMatrixf(rotationScaleByIndex(frame).data(0));
}

void KesKeyframeNode::applyRotationScale(float frame) const
{
    // This issues one glMultMatrixf per node, root first, so the products build up on the current
    // GL matrix. No translation is applied.
    for (const KesKeyframeNode* node : chainFromRoot(this)) {
        KesMatrix matrix;
        node->multiplyRotationScaleAt(matrix, frame);
        glMultMatrixf(matrix.data(0));
    }
}
