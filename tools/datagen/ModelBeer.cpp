/*
 * Builds the beer scene from two eight-sided lathe meshes, a bottle and a crown cap. Each gets a
 * node from bottleNode, so both share one pivot, position and turn, and the cap stays on the neck.
 */
#include "ModelBeer.h"

#include "ModelMaterials.h"
#include "ModelMeshBuilder.h"
#include "ModelNodeBuilder.h"

namespace {

const float kHeight = 164;
// Authored on z = 0; the node turns the octagon a little and lowers it so
// that the bottle's middle lies on the origin.
const Vec3 kPivot{0, 0, 92};
const Vec3 kPosition{0, 0, 10};
// Half of the 45 degrees between neighbouring corners of the eight-sided lathe.
const float kTurn = 22.5f;

ModelNode bottleNode(const std::string& name)
{
    ModelNodeBuilder node(name, kPivot, kPosition);
    node.pose(NodePose{0, {}, {{{0, 0, 1}, kTurn}}, {1, 1, 1}});
    return node.build();
}

}  // namespace

ModelScene ModelBeer::bottle()
{
    ModelScene scene;
    scene.materials = {ModelMaterials::glass(), ModelMaterials::label(), ModelMaterials::cap()};
    const std::string glass = "glass", label = "label", cap = "crown_cap";

    ModelMeshBuilder bottle("bottle");
    bottle.addLathe(MeshPlacement::at({}),
                    {{22, 0, glass},
                     {24, 5, glass},
                     {24, 35, label},
                     {24, 95, glass},
                     {22, 108, glass},
                     {10, 130, glass},
                     {8, 150, glass},
                     {9, 158, glass}},
                    8);
    // Worked: u = x/50 + 0.5 maps the 24-unit radius to about 0.02..0.98. v = (z - 65)/62 + 0.5
    // maps the label band, z 35 to 95, to about 0.02..0.98.
    bottle.projectUvs({1 / 50.0f, 0, 0}, {0, 0, 1 / 62.0f}, {0, 0, 65});
    scene.meshes.push_back(bottle.build());
    scene.nodes.push_back(bottleNode("bottle"));

    ModelMeshBuilder crown("crown");
    crown.addLathe(MeshPlacement::at({}), {{9.6f, 155, cap}, {10.2f, 160, cap}, {9, kHeight, cap}}, 8);
    scene.meshes.push_back(crown.build());
    scene.nodes.push_back(bottleNode("crown"));
    return scene;
}
