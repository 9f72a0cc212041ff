#include "ModelScene.h"

namespace {

Vec3 halfTurnAboutX(Vec3 v) { return {v.x, -v.y, -v.z}; }

bool hasNodeNamed(const std::vector<ModelNode>& nodes, const std::string& name)
{
    for (const ModelNode& node : nodes)
        if (node.name == name)
            return true;
    return false;
}

}  // namespace

void ModelScene::turnToFigureFrame()
{
    for (ModelMesh& mesh : meshes) {
        for (Vec3& v : mesh.vertices)
            v = halfTurnAboutX(v);
        mesh.origin = halfTurnAboutX(mesh.origin);
    }
    for (ModelNode& node : nodes) {
        node.pivot = halfTurnAboutX(node.pivot);
        for (VectorKey& key : node.positions)
            key.value = halfTurnAboutX(key.value);
        // A rotation conjugated by a proper rotation turns by the same angle
        // about the turned axis; scale factors along the axes stay as they are.
        for (RotationKey& key : node.rotations)
            key.axis = halfTurnAboutX(key.axis);
    }
}

void ModelScene::addStillNodes()
{
    for (const ModelMesh& mesh : meshes) {
        if (hasNodeNamed(nodes, mesh.name))
            continue;
        ModelNode node;
        node.name = mesh.name;
        node.positions.push_back({0, {0, 0, 0}});
        node.rotations.push_back({0, 0, {0, 0, 1}});
        node.scales.push_back({0, {1, 1, 1}});
        nodes.push_back(node);
    }
}
