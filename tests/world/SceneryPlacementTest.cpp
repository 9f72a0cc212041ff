// Placing scenery copies from a placement bitmap: where a pixel lands, which
// types it places, which transform each copy takes, and the collision boxes.

#include "KesAddObject.h"
#include "KesObject.h"
#include "KesPackedBmp.h"
#include "KesPlacedObject.h"
#include "OwnedList.h"
#include "SceneryFixtures.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>

namespace {

constexpr float kCell = 50.0f;

KesPackedBmp bitmapOf(int width, int height, const std::vector<ColouredPixel>& set)
{
    KesPackedBmp bitmap;
    EXPECT_EQ(parsePacked24Bmp(packedBmp(width, height, pixelsWith(width, height, set)), bitmap),
              KesPackedBmpStatus::ok);
    return bitmap;
}

KesAddObject* typeOf(int id, int modelIndex, uint8_t r, uint8_t g, uint8_t b)
{
    KesAddObject* type = new KesAddObject();
    type->id = id;
    type->modelIndex = modelIndex;
    type->red = r;
    type->green = g;
    type->blue = b;
    type->lineRead = true;
    return type;
}

void addTransform(KesAddObject& type, KesPlacementTransform t)
{
    type.transforms.push_back(new KesPlacementTransform(t));
}

// Models with a bounding box, and the types placed from them.
struct Scene {
    std::vector<KesObject*> models;
    std::vector<KesAddObject*> types;
    std::vector<std::pair<float, float>> heightQueries;

    explicit Scene(int modelCount)
    {
        for (int i = 0; i < modelCount; ++i) {
            models.push_back(new KesObject());
            models.back()->bboxMin[2] = -100.0f;
            models.back()->bboxMax[2] = 400.0f;  // depth 500: box length 240
        }
    }
    ~Scene()
    {
        deleteAll(types);  // the copies go with their types
        deleteAll(models);
    }
    void place(const KesPackedBmp& bitmap, int columns, int rows)
    {
        placeSceneryCopies(bitmap, types, models, columns, rows, kCell, kCell, [this](float x, float z) {
            heightQueries.push_back({x, z});
            return 0.5f * x + 0.25f * z;  // a plane: every height says where it was asked
        });
    }
};

KesVector translationOf(const KesPlacedObject* copy)
{
    return copy->transform.getTranslation();
}

}  // namespace

TEST(SceneryPlacement, PixelsMapMirroredAcrossXAndScaledToTheCourse)
{
    // Column 0 lands at the course's far x side (one cell past the last grid
    // column), the last column one pixel width in; row 0 at z = 0.
    EXPECT_EQ(placementX(0, 64, 64, kCell), 64 * kCell);
    EXPECT_EQ(placementX(63, 64, 64, kCell), kCell);
    EXPECT_EQ(placementZ(0, 48, 48, kCell), 0.0f);
    EXPECT_EQ(placementZ(47, 48, 48, kCell), 47 * kCell);
    // A bitmap four times finer than the grid.
    EXPECT_EQ(placementX(4, 256, 64, kCell), 63 * kCell);
    EXPECT_EQ(placementX(1, 256, 64, kCell), 64 * kCell - 12.5f);
    EXPECT_EQ(placementZ(6, 192, 48, kCell), 75.0f);

    Scene scene(1);
    scene.types.push_back(typeOf(1, 0, 10, 20, 30));
    scene.place(bitmapOf(8, 4, {{0, 0, 10, 20, 30}, {3, 7, 10, 20, 30}, {2, 5, 10, 20, 31}}), 8, 4);
    const auto& copies = scene.models[0]->placedObjects;
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(translationOf(copies[0]).x, 8 * kCell);
    EXPECT_EQ(translationOf(copies[0]).z, 0.0f);
    EXPECT_EQ(translationOf(copies[1]).x, kCell);
    EXPECT_EQ(translationOf(copies[1]).z, 3 * kCell);
    // The ground height there, kept as the copy's base.
    EXPECT_EQ(copies[1]->baseHeight, 0.5f * kCell + 0.25f * 3 * kCell);
    EXPECT_EQ(translationOf(copies[1]).y, copies[1]->baseHeight);
    EXPECT_EQ(copies[1]->model, scene.models[0]);
}

TEST(SceneryPlacement, AColourSharedByTypesPlacesOneCopyOfEach)
{
    Scene scene(3);
    scene.types.push_back(typeOf(1, 0, 0, 160, 0));
    scene.types.push_back(typeOf(2, 2, 0, 160, 0));
    scene.types.push_back(typeOf(3, 1, 0, 161, 0));
    scene.place(bitmapOf(4, 4, {{1, 1, 0, 160, 0}}), 4, 4);
    EXPECT_EQ(scene.models[0]->placedObjects.size(), 1u);
    EXPECT_EQ(scene.models[1]->placedObjects.size(), 0u);
    EXPECT_EQ(scene.models[2]->placedObjects.size(), 1u);
    EXPECT_EQ(scene.heightQueries.size(), 2u);
}

TEST(SceneryPlacement, ATypeWhoseLineFailedPlacesNothing)
{
    // Its colour and model index are leftovers of a bad line: model 0 must
    // not appear wherever a pixel happens to match them.
    Scene scene(1);
    scene.types.push_back(typeOf(4, 0, 200, 0, 0));
    scene.types.back()->lineRead = false;
    scene.place(bitmapOf(4, 4, {{1, 1, 200, 0, 0}}), 4, 4);
    EXPECT_TRUE(scene.models[0]->placedObjects.empty());
}

TEST(SceneryPlacement, TheKthCopyInScanOrderTakesTheKthTransformLine)
{
    Scene scene(1);
    KesAddObject* type = typeOf(1, 0, 1, 2, 3);
    scene.types.push_back(type);
    addTransform(*type, {2.0f, -90.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f});
    addTransform(*type, {0.5f, 0.0f, 90.0f, 0.0f, 1.0f, 2.0f, 3.0f});
    addTransform(*type, {1.0f, 0.0f, 0.0f, 90.0f, 0.0f, 0.0f, 0.0f});
    // Five copies; scan order is row by row, columns left to right.
    scene.place(bitmapOf(4, 3, {{2, 0, 1, 2, 3}, {0, 3, 1, 2, 3}, {1, 1, 1, 2, 3}, {0, 1, 1, 2, 3}, {2, 2, 1, 2, 3}}),
                4, 3);
    const auto& copies = scene.models[0]->placedObjects;
    ASSERT_EQ(copies.size(), 5u);
    EXPECT_EQ(type->nextTransform, 5);
    const float order[5][2] = {{0, 1}, {0, 3}, {1, 1}, {2, 0}, {2, 2}};  // row, column
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(translationOf(copies[k]).x - (k == 1 ? 1.0f : 0.0f), placementX(int(order[k][1]), 4, 4, kCell))
            << k;
        EXPECT_EQ(translationOf(copies[k]).z - (k == 1 ? 3.0f : 0.0f), order[k][0] * kCell) << k;
    }
    const float dy[5] = {10, 2, 0, 0, 0};
    for (int k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ(translationOf(copies[k]).y, copies[k]->baseHeight + dy[k]) << k;

    // Copy 1: scaled by 2, turned -90 about x: its own z points up.
    const float* m = copies[0]->transform.rotation()->m;
    EXPECT_EQ(copies[0]->transform.scale()->x, 2.0f);
    EXPECT_NEAR(m[8], 0.0f, 1e-6f);
    EXPECT_NEAR(m[9], 1.0f, 1e-6f);
    EXPECT_NEAR(m[10], 0.0f, 1e-6f);
    // Copy 2: turned about z, copy 3 about y.
    EXPECT_NEAR(copies[1]->transform.rotation()->m[1], 1.0f, 1e-6f);
    EXPECT_NEAR(copies[2]->transform.rotation()->m[2], -1.0f, 1e-6f);
    // Copies 4 and 5: plain, at their pixel.
    for (int k = 3; k < 5; ++k) {
        EXPECT_EQ(copies[k]->transform.scale()->x, 1.0f);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(copies[k]->transform.rotation()->m[i], (i % 5 == 0) ? 1.0f : 0.0f);
    }
}

TEST(SceneryPlacement, TheFourthCopyOfEachModelGetsTheWideBox)
{
    // Model 0 has copies from two types (two, then three); model 1 four.
    Scene scene(2);
    scene.types.push_back(typeOf(1, 0, 9, 0, 0));
    scene.types.push_back(typeOf(2, 0, 0, 9, 0));
    scene.types.push_back(typeOf(3, 1, 0, 0, 9));
    addTransform(*scene.types[2], {1.0f, -90.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    scene.place(bitmapOf(5, 2,
                         {{0, 0, 9, 0, 0}, {0, 1, 0, 9, 0}, {0, 2, 0, 9, 0}, {0, 3, 9, 0, 0}, {0, 4, 0, 9, 0},
                          {1, 0, 0, 0, 9}, {1, 1, 0, 0, 9}, {1, 2, 0, 0, 9}, {1, 3, 0, 0, 9}}),
                5, 2);
    createSceneryBoxes(scene.models);
    for (KesObject* model : scene.models) {
        for (size_t k = 0; k < model->placedObjects.size(); ++k) {
            SCOPED_TRACE(k);
            const KesPlacedObject* copy = model->placedObjects[k];
            ASSERT_NE(copy->box, nullptr);
            dVector3 sides;
            dGeomBoxGetLengths(copy->box, sides);
            const float side = k == 3 ? 20.8f : 8.0f;
            EXPECT_NEAR(sides[0], side, 1e-4);
            EXPECT_NEAR(sides[1], side, 1e-4);
            EXPECT_NEAR(sides[2], 500 * 0.08 + 200, 1e-4);
            const dReal* centre = dGeomGetPosition(copy->box);
            EXPECT_EQ(copy->position[0], translationOf(copy).x);
            EXPECT_EQ(copy->position[1], translationOf(copy).y);
            EXPECT_NEAR(centre[0], copy->position[0], 1e-4);
            EXPECT_NEAR(centre[1], copy->position[1] - 70, 1e-4);
            EXPECT_NEAR(centre[2], copy->position[2], 1e-4);
        }
    }
    EXPECT_EQ(scene.models[0]->placedObjects.size(), 5u);
    // Model 1's first copy was turned -90 about x: its box stands upright.
    // ODE keeps the rotation row by row: row 1, column 2 is the world y of
    // the box's own z.
    const dReal* r = dGeomGetRotation(scene.models[1]->placedObjects[0]->box);
    EXPECT_NEAR(r[4 * 1 + 2], 1.0, 1e-6);
    EXPECT_NEAR(r[4 * 2 + 1], -1.0, 1e-6);
}
