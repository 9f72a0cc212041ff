#pragma once
// One object node of a 3DS keyframer: the animation of the mesh of the same
// name. Position and scale keys are absolute; rotation keys are relative to
// the previous key, so rotationMatrices[i] holds R_i . ... . R_0 ready-made.
// Interpolation is linear.

#include <array>
#include <vector>

#include "KesMatrix.h"

class KesKeyframeNode {
public:
    char name[20];
    float pivot_point[3];
    std::vector<std::array<float, 3>> positionKeys;
    std::vector<int> positionFrames;
    std::vector<std::array<float, 4>> rotationKeys;  // degrees (negated), axis x, y, z
    std::vector<int> rotationFrames;
    std::vector<KesMatrix> rotationMatrices;
    std::vector<std::array<float, 3>> scaleKeys;
    std::vector<int> scaleFrames;
    KesKeyframeNode* parent;
    int node_id;
    int parent_id;

    KesKeyframeNode();

    void clear();
    void setNameChar(char c, int position);  // positions past 18 are ignored
    void setPivot(const float pivot[3]);
    void setNodeId(int id) { node_id = id; }
    void setParentId(int id) { parent_id = id; }
    // Refuses (returns false) a parent whose chain leads back to this node:
    // the node transforms recurse up the chain.
    bool setParent(KesKeyframeNode* node);
    const char* getName() const { return name; }
    int getNodeId() const { return node_id; }
    int getParentId() const { return parent_id; }

    void addPositionKey(const float values[3], int frame);
    void addScaleKey(const float values[3], int frame);
    // values: angle in radians, axis x, y, z. Stored as degrees, negated.
    void addRotationKey(const float values[4], int frame);
    // Rebuilds rotationMatrices from all rotation keys.
    void buildRotationMatrices();

    // The node's transform at a frame, parents first:
    // M_parent . T(position) . R(t x next angle) . R_k...R_0 . S(scale).
    KesMatrix matrixAt(float frame) const;
    // glMultMatrixf of matrixAt(frame).
    void applyFrame(float frame) const;
    void translatePivot() const;  // glTranslatef(-pivot)

    // The transform with keys taken by index (key i stands at frame i) and
    // raw relative rotations; only ever used at frame 0.
    void applyFrameToMatrix(KesMatrix& matrix, float frame) const;
    void translatePivotMatrix(KesMatrix& matrix) const;

    // Rotation and scale only, keys by index, raw relative rotation.
    void applyFrameRotationScale(float frame) const;
    // The rotation and scale steps of applyFrame, parents first.
    void applyRotationScale(float frame) const;

private:
    KesMatrix localMatrixAt(float frame) const;
    void multiplyRotationScaleAt(KesMatrix& matrix, float frame) const;
    KesMatrix rotationScaleByIndex(float frame) const;
};

// Right-handed rotation as glRotatef builds it: the axis is normalized, and a
// (near) zero axis leaves the matrix as it is.
void rotateLikeGl(KesMatrix& matrix, float degrees, float x, float y, float z);
