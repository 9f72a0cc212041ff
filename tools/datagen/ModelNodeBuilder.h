#pragma once
// Builds a keyframe node from poses. A pose gives, at one frame, the node's
// offset from its rest position, its whole turn from the rest orientation and
// its scale; the builder turns the turns into the file's relative rotation
// keys. At rest the node draws its mesh exactly where the vertices stand.

#include "ModelScene.h"

#include <string>
#include <vector>

struct NodeTurn {
    Vec3 axis{0, 0, 1};
    float degrees = 0;
};

struct NodePose {
    uint32_t frame = 0;
    Vec3 offset;
    std::vector<NodeTurn> turns;  // applied in order, the first one first
    Vec3 scale{1, 1, 1};
};

class ModelNodeBuilder {
public:
    // `rest` is the position key at rest: the pivot for a root node, the
    // pivot minus the parent's pivot for a child (plus the local-axes origin
    // for a mesh that has one).
    ModelNodeBuilder(std::string name, Vec3 pivot, Vec3 rest, int16_t parent = -1);

    // Poses must come in rising frames; a rest pose at frame 0 is implied.
    void pose(const NodePose& pose);
    ModelNode build() const;
    const std::string& name() const { return node.name; }

private:
    ModelNode node;
    Vec3 restPosition;
    std::vector<NodePose> poses;
};
