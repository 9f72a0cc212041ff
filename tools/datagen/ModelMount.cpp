/*
 * Builds the cow mount and its ghost from shared body-plan constants. The mount has one mesh and
 * one still node per part, except the head, and oblique UVs. The ghost has four untextured meshes
 * in one material. Horns and ears are built from left-side constants and mirrored across y. Both
 * scenes set 100 frames and call turnToFigureFrame last.
 */
#include "ModelMount.h"

#include "ModelMaterials.h"
#include "ModelMeshBuilder.h"
#include "ModelNodeBuilder.h"

#include <cmath>

namespace {

// Body plan, authored x forward, y left, z up.
const Vec3 kBodyCentre{0, 0, 76};
const Vec3 kBodyRadii{68, 34, 30};
const Vec3 kHeadCentre{84, 0, 94};
const Vec3 kHeadRadii{22, 15, 16};
const Vec3 kMuzzleCentre{102, 0, 86};
const Vec3 kMuzzleRadii{11, 13, 10};
const Vec3 kNeckFromHead{-18, 0, -4};  // the head's pivot, from its centre
const float kLegX = 44, kLegY = 20, kLegTop = 62;
const Vec3 kTailRoot{-66, 0, 90}, kTailEnd{-84, 0, 56};
const Vec3 kHornRoot{86, 8, 106}, kHornTip{84, 22, 124};
const Vec3 kEarCentre{80, 19, 103};

Vec3 mirrorY(Vec3 v) { return {v.x, -v.y, v.z}; }

// An oblique planar projection, so that no face sees its texture edge-on.
void projectSideUvs(ModelMeshBuilder& mesh, float tile)
{
    // u = (x + 0.35y)/tile + 0.5 and v = (0.35y + z)/tile + 0.5, so one texture repeat spans tile
    // units along x or z.
    mesh.projectUvs(Vec3{1, 0.35f, 0} * (1 / tile), Vec3{0, 0.35f, 1} * (1 / tile));
}

ModelNode stillNode(const std::string& name)
{
    return ModelNodeBuilder(name, {}, {}).build();
}

const char* kLegNames[4] = {"leg_fl", "leg_fr", "leg_bl", "leg_br"};

Vec3 legFoot(int leg)
{
    // Legs 0 and 1 are the front ones (x +44) and even legs are on the left (y +20), so leg 3
    // stands at (-44, -20, 0).
    const float x = leg < 2 ? kLegX : -kLegX;
    const float y = (leg % 2 == 0) ? kLegY : -kLegY;
    return {x, y, 0};
}

void addHorns(ModelMeshBuilder& mesh, int sides, const std::string& material)
{
    for (int side = 0; side < 2; ++side) {
        const Vec3 root = side == 0 ? kHornRoot : mirrorY(kHornRoot);
        const Vec3 tip = side == 0 ? kHornTip : mirrorY(kHornTip);
        const Vec3 d = tip - root;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A cone with a flat cap of radius 4.5 at the root and a pole at the tip, length units
        // along the horn.
        mesh.addLathe(MeshPlacement::along(root, tip), {{4.5f, 0, material}, {0, length, material}}, sides);
    }
}

void addTail(ModelMeshBuilder& mesh, int sides, const std::string& material)
{
    mesh.addLimb(kTailRoot, kTailEnd, 3.5f, 2.5f, sides, material);
    mesh.addEllipsoid(MeshPlacement::at(kTailEnd + Vec3{-3, 0, -6}), {5, 5, 8}, sides, 3, material);
}

}  // namespace

ModelScene ModelMount::mount()
{
    ModelScene scene;
    scene.materials = {ModelMaterials::fur(), ModelMaterials::muzzle(), ModelMaterials::hoof(),
                       ModelMaterials::horn()};
    const std::string fur = "fur", muzzle = "muzzle", hoof = "hoof", horn = "horn";

    ModelMeshBuilder body("body");
    body.addEllipsoid(MeshPlacement::at(kBodyCentre), kBodyRadii, 10, 6, fur);
    // The udder shares the body mesh, so the projectSideUvs call after both covers its vertices
    // too.
    body.addEllipsoid(MeshPlacement::at({-26, 0, 50}), {12, 10, 8}, 6, 3, muzzle);  // udder
    projectSideUvs(body, 60);
    scene.meshes.push_back(body.build());
    scene.nodes.push_back(stillNode("body"));

    // The head keeps its own local axes: identity, at the head's centre.
    ModelMeshBuilder head("head");
    head.addEllipsoid(MeshPlacement::at(kHeadCentre), kHeadRadii, 8, 5, fur);
    head.addEllipsoid(MeshPlacement::at(kMuzzleCentre), kMuzzleRadii, 8, 4, muzzle);
    projectSideUvs(head, 40);
    ModelMesh headMesh = head.build();
    // Only the head records a local origin, at its centre. Its node's position, kHeadCentre +
    // kNeckFromHead, is (66, 0, 90).
    headMesh.hasLocalAxes = true;
    headMesh.origin = kHeadCentre;
    scene.meshes.push_back(headMesh);
    scene.nodes.push_back(ModelNodeBuilder("head", kNeckFromHead, kHeadCentre + kNeckFromHead).build());

    for (int leg = 0; leg < 4; ++leg) {
        ModelMeshBuilder mesh(kLegNames[leg]);
        // The hoof band runs from z 0 to 9 and also colours the bottom cap. The leg widens to
        // radius 12 at the top, whose cap takes fur.
        mesh.addLathe(MeshPlacement::at(legFoot(leg)),
                      {{8.5f, 0, hoof}, {8.5f, 9, fur}, {9.5f, 35, fur}, {12, kLegTop, fur}}, 6);
        projectSideUvs(mesh, 40);
        scene.meshes.push_back(mesh.build());
        scene.nodes.push_back(stillNode(kLegNames[leg]));
    }

    // The tail has no face groups: it is drawn in the reader's default material.
    ModelMeshBuilder tail("tail");
    // There is no projectUvs call either, so the tail mesh has no texture coordinates.
    addTail(tail, 5, "");
    scene.meshes.push_back(tail.build());
    scene.nodes.push_back(stillNode("tail"));

    ModelMeshBuilder ears("ears");
    for (int side = 0; side < 2; ++side) {
        const Vec3 centre = side == 0 ? kEarCentre : mirrorY(kEarCentre);
        // Opposite turns of 25 degrees tilt the ears mirror-wise. A rotation keeps the determinant
        // positive, so no winding swap occurs.
        ears.addEllipsoid(MeshPlacement::at(centre).rotated({1, 0, 0}, side == 0 ? 25.0f : -25.0f), {4, 10, 4}, 6, 3,
                          muzzle);
    }
    scene.meshes.push_back(ears.build());
    scene.nodes.push_back(stillNode("ears"));

    ModelMeshBuilder horns("horns");
    addHorns(horns, 6, horn);
    horns.projectUvs({0.05f, 0, 0}, {0, 0, 0.05f});
    scene.meshes.push_back(horns.build());
    scene.nodes.push_back(stillNode("horns"));

    scene.frameCount = 100;
    scene.turnToFigureFrame();
    return scene;
}

ModelScene ModelMount::ghost()
{
    ModelScene scene;
    scene.materials = {ModelMaterials::ghost()};
    const std::string ghost = "ghost";

    ModelMeshBuilder body("body");
    // Fewer sides and stacks than the mount. projectUvs is never called, so the ghost meshes carry
    // no UVs.
    body.addEllipsoid(MeshPlacement::at(kBodyCentre), kBodyRadii, 6, 4, ghost);
    scene.meshes.push_back(body.build());

    ModelMeshBuilder head("head");
    head.addEllipsoid(MeshPlacement::at(kHeadCentre), kHeadRadii, 6, 3, ghost);
    head.addEllipsoid(MeshPlacement::at(kMuzzleCentre), kMuzzleRadii, 6, 3, ghost);
    scene.meshes.push_back(head.build());

    ModelMeshBuilder legs("legs");
    // All four legs go into one mesh as four-sided prisms, widening to the top and closed by flat
    // caps.
    for (int leg = 0; leg < 4; ++leg)
        legs.addLathe(MeshPlacement::at(legFoot(leg)), {{9, 0, ghost}, {11, kLegTop, ghost}}, 4);
    scene.meshes.push_back(legs.build());

    ModelMeshBuilder extras("tail_horns");
    addTail(extras, 4, ghost);
    addHorns(extras, 4, ghost);
    scene.meshes.push_back(extras.build());

    // Nodes come after all the meshes: one still node per mesh, in the same order and with the
    // same name.
    for (const ModelMesh& mesh : scene.meshes)
        scene.nodes.push_back(stillNode(mesh.name));
    scene.frameCount = 100;
    scene.turnToFigureFrame();
    return scene;
}
