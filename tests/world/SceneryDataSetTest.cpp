// The generated course's scenery read by the game's own parsers and placed
// on the generated terrain: every type names one of the game's models, trees
// stand upright on the ground with boxes a rider at trunk height runs into,
// the start is clear and everything lies inside the walls.

#include "KesAddObject.h"
#include "KesInstance.h"
#include "KesObject.h"
#include "KesOde.h"
#include "KesPlacedObject.h"
#include "KesWorld.h"
#include "ModelTestSupport.h"
#include "OwnedList.h"
#include "SceneryFixtures.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

namespace {

constexpr float kCell = 50.0f;
constexpr int kTreeModel = 4;

// The game's model list by index; the still ones are the scenery the map
// may name.
const struct {
    const char* path;
    bool scenery;
} kGameModels[10] = {
    {"data/models/cow_without_ht.3DS", false}, {"saule_end_2.3DS", false},
    {"data/models/booze.3DS", false},          {"data/models/saeule.3DS", true},
    {"data/models/tree.3DS", true},            {"data/models/ork_3_anim.3DS", false},
    {"data/models/ork_2_anim.3DS", false},     {"data/models/root_1.3DS", true},
    {"data/models/mushrooms_1.3DS", true},     {"data/models/reduced_ghost.3DS", false},
};

// The course as the game builds it, without a window: the generated data
// seen from a scratch working directory, the terrain from the height map,
// the scenery models loaded headless, then the object map and the bitmap.
class GeneratedScenery : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory_symlink(gameDataDir() + "/data", "data");
        std::vector<float> heights;
        const char* mapPath = "data/maps/twin_paths.rgb";
        ASSERT_EQ(KesWorld::decodeHeightMap(readBinaryFile(mapPath), mapPath, heights, columns, rows), 0);
        ASSERT_EQ(world.buildTerrain(heights.data(), columns, rows), 0);
        for (const auto& m : kGameModels) {
            library.models.push_back(new KesObject());
            if (m.scenery)
                ASSERT_EQ(library.load(*library.models.back(), m.path, true), 0) << m.path;
            else
                library.models.back()->fileName = m.path;
        }
        world.textures = library.textures;
        ASSERT_EQ(world.loadObjects(mapPath, library.textureBatches, library.materialBatches, library.materials,
                                    library.models),
                  0);
        ASSERT_EQ(world.placeObjects(mapPath, library.models), 0);
        EXPECT_EQ(errLogText(), "");
    }
    void TearDown() override { deleteAll(world.objectTypes); }

    float wallLeft() const { return 2 * kCell; }
    float wallRight() const { return float(columns - 3) * kCell; }
    float wallStart() const { return kCell; }
    float wallFar() const { return float(rows - 2) * kCell; }

    // Where the model drawing puts a point of the model (in the frame of its
    // bounding box): still models are drawn around their centre.
    static KesVector drawnPoint(const KesPlacedObject& copy, float x, float y, float z)
    {
        const float* c = copy.model->center;
        float p[3] = {x - c[0], y - c[1], z - c[2]};
        copy.transform.transformPoint(p);
        return KesVector(p);
    }

    ScratchDir scratch;
    HeadlessModelGl gl;
    ModelLibrary library;
    KesWorld world;
    int columns = 0, rows = 0;
};

std::vector<KesPlacedObject*> allCopies(const std::vector<KesObject*>& models)
{
    std::vector<KesPlacedObject*> copies;
    for (KesObject* model : models)
        copies.insert(copies.end(), model->placedObjects.begin(), model->placedObjects.end());
    return copies;
}

}  // namespace

TEST_F(GeneratedScenery, TypesNameTheGamesOwnSceneryModels)
{
    ASSERT_EQ(library.models.size(), 10u) << "a name that is not the game's loads an extra model";
    std::set<int> used;
    for (const KesAddObject* type : world.objectTypes) {
        SCOPED_TRACE(type->modelPath);
        EXPECT_TRUE(type->lineRead);
        EXPECT_TRUE(kGameModels[type->modelIndex].scenery);
        EXPECT_EQ(type->nextTransform, int(type->transforms.size())) << "one transform line per copy";
        used.insert(type->modelIndex);
    }
    EXPECT_EQ(used, (std::set<int>{3, 4, 7, 8}));
    EXPECT_GT(library.models[kTreeModel]->placedObjects.size(), 40u);
}

TEST_F(GeneratedScenery, AFewTreesStandOnTheLine)
{
    // The line runs along the valley floor: the middle of the lowest grid
    // points of a row. Trees along the edges stand about 400 to either side.
    int onTheLine = 0;
    for (const KesPlacedObject* tree : library.models[kTreeModel]->placedObjects) {
        const int row = std::min(int(std::lround(tree->position[2] / kCell)), rows - 1);
        const float* h = world.heights + size_t(row) * size_t(columns);
        const float floor = *std::min_element(h + 3, h + columns - 3);
        float sum = 0.0f;
        int count = 0;
        for (int x = 3; x < columns - 3; ++x)
            if (h[x] <= floor + 3.0f) {
                sum += float(x) * kCell;
                ++count;
            }
        onTheLine += std::fabs(tree->position[0] - sum / float(count)) < 200.0f;
    }
    EXPECT_GE(onTheLine, 3);
    EXPECT_LE(onTheLine, 8) << "a few obstacles, not a forest on the line";
}

TEST_F(GeneratedScenery, EveryCopyStandsUprightOnTheGroundInsideTheWalls)
{
    const std::vector<KesPlacedObject*> copies = allCopies(library.models);
    ASSERT_FALSE(copies.empty());
    for (const KesPlacedObject* copy : copies) {
        const KesVector at = copy->transform.getTranslation();
        SCOPED_TRACE(copy->model->fileName + " at " + std::to_string(at.x) + ", " + std::to_string(at.z));
        EXPECT_GE(at.x, wallLeft());
        EXPECT_LE(at.x, wallRight());
        EXPECT_GE(at.z, wallStart());
        EXPECT_LE(at.z, wallFar());
        // The start point and the ground a rider crosses leaving it.
        EXPECT_GT(std::hypot(at.x - 2000.0f, at.z - 90.0f), 150.0f) << "start area";

        // The model's base (its lowest z) on the ground, its top straight above.
        const float* lo = copy->model->bboxMin;
        const float* hi = copy->model->bboxMax;
        const float* c = copy->model->center;
        const KesVector base = drawnPoint(*copy, c[0], c[1], lo[2]);
        const KesVector top = drawnPoint(*copy, c[0], c[1], hi[2]);
        EXPECT_NEAR(base.y, world.getHeight(base.x, base.z), 2.0f);
        EXPECT_GT(top.y - base.y, 0.99f * copy->transform.scaleX() * (hi[2] - lo[2]));
        EXPECT_LT(std::hypot(top.x - base.x, top.z - base.z), 0.5f);
    }
}

TEST_F(GeneratedScenery, ARiderAtTrunkHeightRunsIntoEveryTree)
{
    initOdeOnce();
    dGeomID probe = dCreateSphere(nullptr, 5.0);
    KesInstance rider;
    const auto& trees = library.models[kTreeModel]->placedObjects;
    for (size_t k = 0; k < trees.size(); ++k) {
        KesPlacedObject* tree = trees[k];
        SCOPED_TRACE(k);
        const float ground = tree->baseHeight;
        // Approaching along +x, the probe's centre 12 above the ground.
        for (float side : {-7.0f, 25.0f}) {
            const KesVector p(tree->position[0] + side, ground + 12.0f, tree->position[2]);
            dGeomSetPosition(probe, p.x, p.y, p.z);
            rider.direction = KesVector(1.0f, 0.0f, 0.0f);
            rider.speed = 30.0f;
            KesVector turned;
            float impact = 0.0f;
            const bool hit = tree->collide1(probe, &rider, p, &turned, &impact);
            EXPECT_EQ(hit, side < 0.0f) << "side " << side;
            if (side < 0.0f) {
                EXPECT_LT(impact, -30.0f) << "mostly head-on";
            }
        }
        // The box reaches from under the ground to above the crown.
        dVector3 sides;
        dGeomBoxGetLengths(tree->box, sides);
        const dReal* r = dGeomGetRotation(tree->box);
        EXPECT_NEAR(std::fabs(r[4 * 1 + 2]), 1.0, 1e-4) << "the long side stands upright";
        const float top = tree->position[1] - 70.0f + float(sides[2]) / 2;
        const float bottom = tree->position[1] - 70.0f - float(sides[2]) / 2;
        EXPECT_LT(bottom, ground - 20.0f);
        const float* c = tree->model->center;
        EXPECT_GT(top, drawnPoint(*tree, c[0], c[1], tree->model->bboxMax[2]).y) << "above the crown";
    }
    dGeomDestroy(probe);
}
