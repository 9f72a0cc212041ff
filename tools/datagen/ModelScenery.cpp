/*
 * Builds the five still scenery scenes. Each function fills in the materials, adds meshes from
 * mesh builders, projects texture coordinates onto each mesh and hands the scene to `finish`.
 * `finish` gives each mesh a still node and sets 100 frames. The lathe profiles read {radius,
 * height, material} from the bottom up, and boxes take a centre and half extents.
 */
#include "ModelScenery.h"

#include "ModelMaterials.h"
#include "ModelMeshBuilder.h"
#include "ModelTextures.h"

#include <cmath>

namespace {

const float kPi = 3.14159265358979f;

// Texture coordinates seen from the side, slightly oblique so that no face
// takes its texture edge-on.
void projectSideUvs(ModelMeshBuilder& mesh, float tile)
{
    // u comes mostly from x and v mostly from z, each adding 0.3 of y, with `tile` units per
    // repeat. Example tile 120: u = (x + 0.3y) / 120.
    mesh.projectUvs(Vec3{1, 0.3f, 0} * (1 / tile), Vec3{0, 0.3f, 1} * (1 / tile));
}

ModelScene finish(ModelScene scene)
{
    // Covers only the meshes already added, so it must run after all meshes are pushed.
    scene.addStillNodes();
    scene.frameCount = 100;
    return scene;
}

}  // namespace

ModelScene ModelScenery::tree()
{
    ModelScene scene;
    scene.materials = {ModelMaterials::bark(), ModelMaterials::leaves()};

    ModelMeshBuilder trunk("trunk");
    // Tapers from radius 40 at the ground to a point at 900.
    trunk.addLathe(MeshPlacement::at({}), {{40, 0, "bark"}, {30, 60, "bark"}, {22, 300, "bark"}, {10, 820, "bark"},
                                       {0, 900, "bark"}},
                   7);
    // Bark repeats every 80 units around the trunk but every 240 up it, stretching the grain.
    trunk.projectUvs({1 / 80.0f, 0.3f / 80.0f, 0}, {0, 0.3f / 80.0f, 1 / 240.0f});
    scene.meshes.push_back(trunk.build());

    // Four tiers of needles, each a closed cone with a hollowed underside.
    ModelMeshBuilder crown("leaves");
    // Each row is {base height, radius, cone height}. The first tier has its brim of radius 260 at
    // z 220, its hollow underside rising to radius 78 at z 260 and its tip at 520. The top tier's
    // tip is at 950.
    const float tiers[4][3] = {{220, 260, 300}, {400, 210, 280}, {560, 160, 270}, {700, 100, 250}};
    for (int i = 0; i < 4; ++i) {
        const float base = tiers[i][0], radius = tiers[i][1], height = tiers[i][2];
        // Each tier turns 20 degrees more about z, so the eight-sided cones don't line up.
        crown.addLathe(MeshPlacement::at({0, 0, 0}).rotated({0, 0, 1}, 20.0f * i),
                       {{0.3f * radius, base + 40, "leaves"}, {radius, base, "leaves"}, {0, base + height, "leaves"}},
                       8);
    }
    projectSideUvs(crown, 160);
    scene.meshes.push_back(crown.build());

    scene.masks = {{"leaves", modeltex::kLeavesMaskPath}};
    return finish(scene);
}

ModelScene ModelScenery::column()
{
    ModelScene scene;
    scene.materials = {ModelMaterials::stone()};

    ModelMeshBuilder base("base");
    // Half extents: the base spans z 0 to 40, where the shaft starts. The capital spans 440 to
    // 476, matching the shaft's top and the column's height.
    base.addBox(MeshPlacement::at({0, 0, 20}), {70, 70, 20}, "stone");
    projectSideUvs(base, 120);
    scene.meshes.push_back(base.build());

    ModelMeshBuilder shaft("shaft");
    shaft.addLathe(MeshPlacement::at({}), {{46, 40, "stone"}, {48, 160, "stone"}, {44, 330, "stone"}, {40, 440, "stone"}},
                   8);
    projectSideUvs(shaft, 120);
    scene.meshes.push_back(shaft.build());

    ModelMeshBuilder capital("capital");
    capital.addBox(MeshPlacement::at({0, 0, 458}), {65, 65, 18}, "stone");
    projectSideUvs(capital, 120);
    scene.meshes.push_back(capital.build());
    return finish(scene);
}

ModelScene ModelScenery::roots()
{
    ModelScene scene;
    scene.materials = {ModelMaterials::bark(), ModelMaterials::rock()};

    ModelMeshBuilder stump("stump");
    stump.addLathe(MeshPlacement::at({}), {{55, 0, "bark"}, {48, 40, "bark"}, {42, 110, "bark"}}, 7);
    projectSideUvs(stump, 80);
    scene.meshes.push_back(stump.build());

    // Five roots spreading from the stump, their ends sinking into the ground.
    ModelMeshBuilder roots("roots");
    for (int i = 0; i < 5; ++i) {
        // The odd roots are shifted by 0.3 of a step. Example i = 1: 2π·1.3/5 is about 93.6°.
        // Reach cycles 150, 180, 210, 150, 180, and each end sits at z -8, below the ground.
        const float angle = 2 * kPi * (i + 0.3f * (i % 2)) / 5;
        const float reach = 150 + 30 * (i % 3);
        const Vec3 from{30 * std::cos(angle), 30 * std::sin(angle), 45};
        const Vec3 to{reach * std::cos(angle), reach * std::sin(angle), -8};
        roots.addLimb(from, to, 20, 7, 6, "bark");
    }
    projectSideUvs(roots, 80);
    scene.meshes.push_back(roots.build());

    ModelMeshBuilder rock("rock");
    // Set beside the stump and turned 30 degrees about z.
    rock.addEllipsoid(MeshPlacement::at({120, 90, 18}).rotated({0, 0, 1}, 30), {42, 30, 26}, 7, 4, "rock");
    projectSideUvs(rock, 60);
    scene.meshes.push_back(rock.build());
    return finish(scene);
}

ModelScene ModelScenery::mushrooms()
{
    ModelScene scene;
    scene.materials = {ModelMaterials::mushroomStem(), ModelMaterials::mushroomCap()};
    const Vec3 spots[3] = {{0, 0, 0}, {95, 60, 0}, {-70, 85, 0}};
    const float sizes[3] = {1.0f, 0.7f, 0.5f};
    const char* names[3] = {"toadstool_1", "toadstool_2", "toadstool_3"};
    for (int i = 0; i < 3; ++i) {
        const float s = sizes[i];
        ModelMeshBuilder mushroom(names[i]);
        // Each smaller toadstool is also turned another 17 degrees about z.
        const MeshPlacement at = MeshPlacement::at(spots[i]).scaled({s, s, s}).rotated({0, 0, 1}, 17.0f * i);
        mushroom.addLathe(at, {{22, 0, "mushroom_stem"}, {17, 60, "mushroom_stem"}, {19, 125, "mushroom_stem"}}, 7);
        // The first cap vertex: the top-down projection below covers only the cap.
        const size_t cap = mushroom.vertexCount();
        // The cap's underside starts at 110, below the stem's top at 125.
        mushroom.addLathe(at, {{18, 110, "mushroom_cap"},
                               {90, 115, "mushroom_cap"},
                               {80, 150, "mushroom_cap"},
                               {40, 182, "mushroom_cap"},
                               {0, 190, "mushroom_cap"}},
                          8);
        // The dots are seen from above.
        mushroom.projectUvs({1 / (180 * s), 0, 0}, {0, 1 / (180 * s), 0}, spots[i], cap);
        // Scaled by 180·s, the cap's diameter, so every cap spans one texture unit whatever its
        // size.
        scene.meshes.push_back(mushroom.build());
    }
    return finish(scene);
}

ModelScene ModelScenery::columnEnd()
{
    ModelScene scene;
    scene.materials = {ModelMaterials::wood()};
    ModelMeshBuilder block("block");
    // Spans z 0 to 60; the 120-wide top takes exactly one texture from above.
    block.addBox(MeshPlacement::at({0, 0, 30}), {60, 60, 30}, "wood");
    block.projectUvs({1 / 120.0f, 0, 0}, {0, 1 / 120.0f, 0});
    scene.meshes.push_back(block.build());
    return finish(scene);
}
