/*
 * Builds the two rider scenes. buildRig makes one rider's meshes in the cow's frame from a
 * RiderShape, each paired with a ModelNodeBuilder pivoting at its joint. The torso is a root at
 * the hips; the head and arms are its children, the eyes are a child of the head, and the legs are
 * roots of their own. frontRider and backRider then look up those builders by name and add clip
 * poses. RiderRig::finish builds the nodes, sets the frame count and turns everything into the
 * figure frame. Each node's poses must be added in rising frames, since ModelNodeBuilder::pose
 * throws on any other order.
 */
#include "ModelRider.h"

#include "ModelMaterials.h"
#include "ModelMeshBuilder.h"
#include "ModelMount.h"
#include "ModelNodeBuilder.h"

#include <cmath>
#include <stdexcept>

namespace {

const float kPi = 3.14159265358979f;
// Axes of the cow's frame. Under the right-hand rule, a negative turn about kLeft tips +z toward
// -x, a lean back, and a positive turn about kUp swings +x toward +y, a look to the left.
const Vec3 kLeft{0, 1, 0}, kForward{1, 0, 0}, kUp{0, 0, 1};

float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 mirrorY(Vec3 v) { return {v.x, -v.y, v.z}; }

// The turn that takes direction a onto direction b.
NodeTurn turnBetween(Vec3 a, Vec3 b)
{
    // The cosine is clamped so rounding never takes acos out of range. The axis is the
    // unnormalised cross product, which fromAxisAngle scales itself. Example: a = {1,0,0}, b =
    // {0,0,1} gives c = 0, an axis of {0,-1,0} and 90 degrees.
    const float c = dot(a, b) / std::sqrt(dot(a, a) * dot(b, b));
    return {cross(a, b), std::acos(std::fmax(-1.0f, std::fmin(1.0f, c))) * 180.0f / kPi};
}

// A key that brings a node back to rest, or holds it there, so a clip's motion doesn't leak into
// neighbouring frames.
NodePose rest(uint32_t frame) { return NodePose{frame, {}, {}, {1, 1, 1}}; }

NodePose turned(uint32_t frame, std::vector<NodeTurn> turns, Vec3 offset = {}, Vec3 scale = {1, 1, 1})
{
    return NodePose{frame, offset, std::move(turns), scale};
}

// The parts of one rider, all in the cow's frame.
struct RiderShape {
    float x = 0;            // where along the back it sits
    std::string clothing;   // material of torso, sleeves and trousers
    Vec3 rightHand;         // the hands at rest (the left one mirrored)
};

struct RiderJoints {
    Vec3 hips, neck, shoulderLeft, shoulderRight, hipLeft, hipRight;
};

// Every joint is a fixed offset from the seat at shape.x, and the left joints mirror the right
// ones across y = 0. Example for x = 26: hips {26,0,106}, neck {26,0,152}, right shoulder
// {28,-21,146}, right hip {28,-13,110}.
RiderJoints joints(const RiderShape& shape)
{
    const float seat = ModelMount::kBackHeight;
    RiderJoints j;
    j.hips = {shape.x, 0, seat};
    j.neck = {shape.x, 0, seat + 46};
    j.shoulderRight = {shape.x + 2, -21, seat + 40};
    j.shoulderLeft = mirrorY(j.shoulderRight);
    j.hipRight = {shape.x + 2, -13, seat + 4};
    j.hipLeft = mirrorY(j.hipRight);
    return j;
}

// Oblique side projection: u comes from x, v from z, each picking up 0.4 of y, with one texture
// repeat every 30 units.
void projectClothUvs(ModelMeshBuilder& mesh) { mesh.projectUvs({1 / 30.0f, 0.4f / 30.0f, 0}, {0, 0.4f / 30.0f, 1 / 30.0f}); }

ModelMesh torsoMesh(const RiderShape& shape)
{
    const float seat = ModelMount::kBackHeight;
    ModelMeshBuilder torso("torso");
    torso.addEllipsoid(MeshPlacement::at({shape.x, 0, seat + 24}), {15, 19, 25}, 8, 6, shape.clothing);
    projectClothUvs(torso);
    return torso.build();
}

ModelMesh headMesh(const RiderShape& shape)
{
    const float seat = ModelMount::kBackHeight;
    const float x = shape.x;
    ModelMeshBuilder head("head");
    head.addEllipsoid(MeshPlacement::at({x + 4, 0, seat + 62}), {15, 14, 15}, 8, 6, "skin");
    head.addEllipsoid(MeshPlacement::at({x + 19, 0, seat + 60}), {5, 4, 5}, 6, 3, "skin");  // nose
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? 1.0f : -1.0f;
        const Vec3 earRoot{x + 2, 11 * s, seat + 65}, earTip{x - 4, 27 * s, seat + 74};
        const Vec3 d = earTip - earRoot;
        // The ear tapers from radius 4 at the root to a point at the tip, its length being the
        // root-to-tip distance: d = {-6, ±16, 9}, so about 19.3.
        head.addLathe(MeshPlacement::along(earRoot, earTip), {{4, 0, "skin"}, {0, std::sqrt(dot(d, d)), "skin"}}, 5);
    }
    // Covers the head, nose and ears; the tusks are added afterwards and get their own horn
    // projection from `tusks` on.
    head.projectUvs({1 / 25.0f, 0.4f / 25.0f, 0}, {0, 0.4f / 25.0f, 1 / 25.0f});
    const size_t tusks = head.vertexCount();
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? 1.0f : -1.0f;
        head.addLathe(MeshPlacement::along({x + 15, 6 * s, seat + 52}, {x + 17, 7 * s, seat + 60}),
                      {{1.8f, 0, "horn"}, {0, 8.2f, "horn"}}, 4);
    }
    head.projectUvs({0.1f, 0, 0}, {0, 0, 0.1f}, {}, tusks);
    return head.build();
}

// Each eye gets the whole eye picture, seen from the front.
ModelMesh eyesMesh(const RiderShape& shape)
{
    const float seat = ModelMount::kBackHeight;
    ModelMeshBuilder eyes("eyes");
    for (int side = 0; side < 2; ++side) {
        const Vec3 centre{shape.x + 16, side == 0 ? 6.0f : -6.0f, seat + 67};
        const size_t first = eyes.vertexCount();
        eyes.addEllipsoid(MeshPlacement::at(centre), {3.5f, 3.5f, 3.5f}, 6, 4, "eye");
        // Centred on each eye with u running along -y, so the 7-unit-wide eye spans one texture
        // unit.
        eyes.projectUvs({0, -1 / 7.0f, 0}, {0, 0, 1 / 7.0f}, centre, first);
    }
    return eyes.build();
}

ModelMesh armMesh(const char* name, Vec3 shoulder, Vec3 hand, const std::string& clothing)
{
    ModelMeshBuilder arm(name);
    arm.addLimb(shoulder, hand, 6.5f, 5, 6, clothing);
    projectClothUvs(arm);
    // The sleeve is projected before the hand is added, and the hand's projection starts at its
    // own first vertex.
    const size_t first = arm.vertexCount();
    arm.addEllipsoid(MeshPlacement::at(hand), {6, 6, 6}, 6, 4, "skin");
    arm.projectUvs({1 / 25.0f, 0, 0}, {0, 0, 1 / 25.0f}, {}, first);
    return arm.build();
}

ModelMesh legMesh(const char* name, Vec3 hip, const std::string& clothing)
{
    // Positive y is the left side. Knee and ankle splay outward and forward, and the ankle hangs
    // 40 below the hip. Example right hip {28,-13,110}: knee {42,-34,98}, ankle {38,-39,70}.
    const float side = hip.y > 0 ? 1.0f : -1.0f;
    const Vec3 knee{hip.x + 14, 34 * side, hip.z - 12};
    const Vec3 ankle{hip.x + 10, 39 * side, hip.z - 40};
    ModelMeshBuilder leg(name);
    leg.addLimb(hip, knee, 8, 7, 6, clothing);
    leg.addLimb(knee + Vec3{0, 0.5f * side, 0}, ankle, 6.5f, 5.5f, 6, clothing);
    projectClothUvs(leg);
    leg.addEllipsoid(MeshPlacement::at(ankle + Vec3{5, 1 * side, -4}), {11, 6, 6}, 6, 3, "hoof");  // boot
    return leg.build();
}

ModelMesh bugleMesh(Vec3 hand)
{
    ModelMeshBuilder bugle("bugle");
    // The lathe runs from 6 behind the hand to 22 ahead and 10 up, a length of about 30.5. The
    // profile widens from a 1.5 mouthpiece to a bell of radius 9 at 31.
    bugle.addLathe(MeshPlacement::along(hand + Vec3{-6, 0, -2}, hand + Vec3{22, 0, 10}),
                   {{1.5f, 0, "brass"}, {2, 8, "brass"}, {3, 20, "brass"}, {9, 31, "brass"}}, 6);
    return bugle.build();
}

// Builds the meshes and still nodes shared by both riders; the caller adds
// the animation poses through the returned node builders.
struct RiderRig {
    ModelScene scene;
    std::vector<ModelNodeBuilder> nodes;
    // Linear search by name that throws on an unknown name. The reference returned stays valid
    // only until `nodes` grows, so every node must be added before any reference is taken.
    ModelNodeBuilder& node(const std::string& name)
    {
        for (ModelNodeBuilder& n : nodes)
            if (n.name() == name)
                return n;
        throw std::invalid_argument("no node " + name);
    }
    // Nodes are built in the order they were added, which is the mesh order, so node i carries
    // mesh i's name and the parent indices match. The figure-frame turn comes last, after all
    // cow-frame authoring.
    ModelScene finish(uint32_t frameCount)
    {
        for (ModelNodeBuilder& n : nodes)
            scene.nodes.push_back(n.build());
        scene.frameCount = frameCount;
        scene.turnToFigureFrame();
        return scene;
    }
};

// Node indices in the order the meshes are added.
enum : int16_t { kTorso = 0, kHead = 1, kEyes = 2, kArmLeft = 3, kArmRight = 4 };

RiderRig buildRig(const RiderShape& shape, ModelMaterial clothing)
{
    const RiderJoints j = joints(shape);
    RiderRig rig;
    rig.scene.materials = {ModelMaterials::skin(), clothing, ModelMaterials::eye(), ModelMaterials::horn(),
                           ModelMaterials::hoof()};
    const Vec3 leftHand = mirrorY(shape.rightHand);

    rig.scene.meshes.push_back(torsoMesh(shape));
    // Root nodes take their pivot as the rest position. Children take the pivot minus the parent's
    // pivot, so the eyes, which share the head's neck pivot, rest at {}.
    rig.nodes.emplace_back("torso", j.hips, j.hips);
    rig.scene.meshes.push_back(headMesh(shape));
    rig.nodes.emplace_back("head", j.neck, j.neck - j.hips, kTorso);
    rig.scene.meshes.push_back(eyesMesh(shape));
    rig.nodes.emplace_back("eyes", j.neck, Vec3{}, kHead);
    rig.scene.meshes.push_back(armMesh("arm_l", j.shoulderLeft, leftHand, shape.clothing));
    rig.nodes.emplace_back("arm_l", j.shoulderLeft, j.shoulderLeft - j.hips, kTorso);
    rig.scene.meshes.push_back(armMesh("arm_r", j.shoulderRight, shape.rightHand, shape.clothing));
    rig.nodes.emplace_back("arm_r", j.shoulderRight, j.shoulderRight - j.hips, kTorso);
    rig.scene.meshes.push_back(legMesh("leg_l", j.hipLeft, shape.clothing));
    // The legs are roots, so they stay on the cow when the torso leans.
    rig.nodes.emplace_back("leg_l", j.hipLeft, j.hipLeft);
    rig.scene.meshes.push_back(legMesh("leg_r", j.hipRight, shape.clothing));
    rig.nodes.emplace_back("leg_r", j.hipRight, j.hipRight);
    return rig;
}

}  // namespace

ModelScene ModelRider::frontRider()
{
    RiderShape shape;
    shape.x = 26;
    shape.clothing = "cloth";
    shape.rightHand = {62, -15, 118};
    RiderRig rig = buildRig(shape, ModelMaterials::cloth());
    const RiderJoints j = joints(shape);

    rig.scene.materials.push_back(ModelMaterials::brass());
    rig.scene.meshes.push_back(bugleMesh(shape.rightHand));
    // A child of the right arm pivoting at the grip: it follows the arm and turns about the hand.
    rig.nodes.emplace_back("bugle", shape.rightHand, shape.rightHand - j.shoulderRight, kArmRight);

    ModelNodeBuilder& torso = rig.node("torso");
    ModelNodeBuilder& head = rig.node("head");
    ModelNodeBuilder& armLeft = rig.node("arm_l");
    ModelNodeBuilder& armRight = rig.node("arm_r");
    ModelNodeBuilder& bugle = rig.node("bugle");

    // Clip 0, frames 0-10: lean back and pull the reins. Clip 1, 10-20: let go.
    torso.pose(turned(10, {{kLeft, -20}}, {-4, 0, 0}));
    torso.pose(rest(20));
    head.pose(turned(10, {{kLeft, 12}}));
    head.pose(rest(20));
    // The hands keep their grip low while the body leans back.
    for (ModelNodeBuilder* arm : {&armLeft, &armRight}) {
        arm->pose(turned(10, {{kLeft, 25}}));
        arm->pose(rest(20));
    }

    // Clip 2, frames 20-40: wave with the left arm, looking aside.
    const Vec3 leftArm = mirrorY(shape.rightHand) - j.shoulderLeft;
    // Swings the resting left arm to point almost straight up; the later kForward turns, applied
    // after it, rock the raised arm from side to side.
    const NodeTurn armUp = turnBetween(leftArm, {4, 6, 40});
    armLeft.pose(turned(25, {armUp}));
    armLeft.pose(turned(28, {armUp, {kForward, 25}}));
    armLeft.pose(turned(31, {armUp, {kForward, -10}}));
    armLeft.pose(turned(34, {armUp, {kForward, 25}}));
    armLeft.pose(rest(40));
    head.pose(turned(25, {{kUp, 30}}));
    head.pose(turned(34, {{kUp, 30}}));
    head.pose(rest(40));
    // The body bobs up 3 at frames 28 and 34; the key at 31 brings it back down between them.
    torso.pose(turned(28, {}, {0, 0, 3}));
    torso.pose(turned(31, {}, {0, 0, 0}));
    torso.pose(turned(34, {}, {0, 0, 3}));
    torso.pose(rest(40));

    // Clip 3, frames 40-60: raise the bugle to the mouth and blow, cheeks puffed.
    const Vec3 rightArm = shape.rightHand - j.shoulderRight;
    // The arm swings the hand up in front of the mouth; the bugle turns back
    // against the arm so that it still points ahead, a little raised.
    const Vec3 beforeMouth{shape.x + 28, 0, ModelMount::kBackHeight + 58};
    const NodeTurn toMouth = turnBetween(rightArm, beforeMouth - j.shoulderRight);
    // Undoes the arm's turn, so the bugle keeps its rest heading. The -10 about kLeft, applied
    // first, tips the bell up.
    const NodeTurn back{toMouth.axis, -toMouth.degrees};
    // Holds the arm at rest until the clip starts; without it the arm would begin moving from its
    // frame-20 key during the wave.
    armRight.pose(rest(40));
    armRight.pose(turned(45, {toMouth}));
    armRight.pose(turned(55, {toMouth}));
    armRight.pose(rest(60));
    // The bugle has no earlier keys, so without this its move would start from the implied frame-0
    // rest.
    bugle.pose(rest(40));
    bugle.pose(turned(45, {{kLeft, -10}, back}));
    bugle.pose(turned(55, {{kLeft, -10}, back}));
    bugle.pose(rest(60));
    // Holds the head still until frame 46, after the arm is up.
    head.pose(rest(46));
    // Cheeks puffed: the head swells by 20% sideways and lengthwise and by 15% in height while
    // tilted back.
    head.pose(turned(48, {{kLeft, -10}}, {}, {1.2f, 1.2f, 1.15f}));
    head.pose(turned(53, {{kLeft, -10}}, {}, {1.2f, 1.2f, 1.15f}));
    head.pose(rest(56));
    torso.pose(turned(48, {{kLeft, -8}}));
    torso.pose(turned(53, {{kLeft, -8}}));
    torso.pose(rest(60));

    ModelScene scene = rig.finish(60);
    // Each clip is {start, end, duration in tenths}: the 20 wave frames play over one second, and
    // the 10 brake frames over 0.3 seconds.
    scene.clips = {{0, 10, 3}, {10, 20, 3}, {20, 40, 10}, {40, 60, 8}};
    return scene;
}

ModelScene ModelRider::backRider()
{
    RiderShape shape;
    shape.x = -22;
    shape.clothing = "tunic";
    shape.rightHand = {8, -17, 124};
    RiderRig rig = buildRig(shape, ModelMaterials::tunic());
    const RiderJoints j = joints(shape);

    ModelNodeBuilder& torso = rig.node("torso");
    ModelNodeBuilder& head = rig.node("head");
    ModelNodeBuilder& armLeft = rig.node("arm_l");
    ModelNodeBuilder& armRight = rig.node("arm_r");

    // Clip 0, frames 0-20: look left and right.
    head.pose(turned(6, {{kUp, 40}}));
    head.pose(turned(13, {{kUp, -40}}));
    head.pose(rest(20));

    // Clip 1, frames 20-40: throw both fists up and shout.
    const Vec3 rightArm = shape.rightHand - j.shoulderRight;
    const NodeTurn rightUp = turnBetween(rightArm, {6, -12, 40});
    // The left arm and its target mirror the right ones, because the left hand and shoulder are
    // mirrored; the kForward turns below take opposite signs so the fists shake in mirror image.
    const NodeTurn leftUp = turnBetween(mirrorY(rightArm), {6, 12, 40});
    armRight.pose(rest(20));
    armRight.pose(turned(25, {rightUp}));
    armRight.pose(turned(29, {rightUp, {kForward, -15}}));
    armRight.pose(turned(33, {rightUp, {kForward, 10}}));
    armRight.pose(rest(40));
    armLeft.pose(rest(20));
    armLeft.pose(turned(25, {leftUp}));
    armLeft.pose(turned(29, {leftUp, {kForward, 15}}));
    armLeft.pose(turned(33, {leftUp, {kForward, -10}}));
    armLeft.pose(rest(40));
    // Holds the head until the arms are up; the shout then puffs it by 25%.
    head.pose(rest(24));
    head.pose(turned(27, {{kLeft, -15}}, {}, {1.25f, 1.25f, 1.2f}));
    head.pose(turned(33, {{kLeft, -15}}, {}, {1.25f, 1.25f, 1.2f}));
    head.pose(rest(38));
    torso.pose(rest(20));
    // The body rises 4 and stretches 5% in height at frames 28 and 34.
    torso.pose(turned(28, {}, {0, 0, 4}, {1, 1, 1.05f}));
    torso.pose(turned(31, {}, {}, {1, 1, 1}));
    torso.pose(turned(34, {}, {0, 0, 4}, {1, 1, 1.05f}));
    torso.pose(rest(40));

    ModelScene scene = rig.finish(40);
    // Both clips are 20 frames, played over 1 and 0.8 seconds.
    scene.clips = {{0, 20, 10}, {20, 40, 8}};
    return scene;
}
