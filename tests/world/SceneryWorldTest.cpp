// The world's two scenery loaders on small files: names derived from the map
// path, the placement bitmap's refusals, and copies on a small terrain.

#include "KesAddObject.h"
#include "KesObject.h"
#include "KesPlacedObject.h"
#include "KesWorld.h"
#include "OwnedList.h"
#include "SceneryFixtures.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <filesystem>

namespace {

// A 4 x 4 terrain whose grid point (x, z) is 10 x + z high, one tree type.
struct SmallCourse {
    // The world under test; placeObjects reads its terrain heights and appends copies to the
    // models handed in.
    KesWorld world;
    std::vector<KesObject*> models;

    SmallCourse()
    {
        // Row by row in z, so grid point (x, z) sits at index 4 z + x with height 10 x + z: point
        // (2, 1) is 21 and point (3, 3) is 33, the heights the placement test expects.
        std::vector<float> heights;
        for (int z = 0; z < 4; ++z)
            for (int x = 0; x < 4; ++x)
                heights.push_back(float(10 * x + z));
        // The terrain must be built before placeObjects runs, since each copy takes its base
        // height from this grid.
        EXPECT_EQ(world.buildTerrain(heights.data(), 4, 4), 0);
        models.push_back(new KesObject());
        KesAddObject* tree = new KesAddObject();
        // The callback gives index 0 for any model name, matching the single entry in models whose
        // placedObjects the tests read.
        tree->setFromLine("1 tree.3DS 0 160 0", [](const char*) { return 0; });
        world.objectTypes.push_back(tree);
        // The bitmaps are written into data/maps, so the folder must exist before any case writes
        // one.
        std::filesystem::create_directories("data/maps");
    }
    ~SmallCourse()
    {
        deleteAll(world.objectTypes);
        deleteAll(models);
    }
};

}  // namespace

TEST(SceneryWorld, PlacementBitmapRefusals)
{
    ScratchDir scratch;
    // Byte 28 of a BMP header holds the bits per pixel, so this file claims 8 bits.
    std::vector<uint8_t> eightBit = packedBmp(2, 2, std::vector<uint8_t>(12, 0));
    eightBit[28] = 8;
    std::vector<uint8_t> notBm = packedBmp(2, 2, std::vector<uint8_t>(12, 0));
    // Breaks the leading "BM" signature.
    notBm[1] = 'X';
    // A 4 x 4 picture at 3 bytes a pixel needs 48 bytes; this one has 47.
    const std::vector<uint8_t> cutInPixels = packedBmp(4, 4, std::vector<uint8_t>(47, 7));
    std::vector<uint8_t> cutInHeader = packedBmp(2, 2, std::vector<uint8_t>(12, 0));
    // Twenty bytes end before the header's size and bit-count fields.
    cutInHeader.resize(20);
    const std::string header = "Error KesWorld::placeObjects \n";
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;  // empty: no file
        std::string detail;
    } cases[] = {
        {"missing", {}, "\tfile not found: data/maps/small.bmp\n"},
        {"not BM", notBm, "\tbmp header damaged or unknown : data/maps/small.bmp\n"},
        {"header cut", cutInHeader, "\tbmp header damaged or unknown : data/maps/small.bmp\n"},
        {"8 bit", eightBit, "\tunsopported bit format only 24 bit supported : file pixelsize= 8\n"},
        {"no width", packedBmp(0, 4, {}), "\tbmp size not positive : data/maps/small.bmp\n"},
        {"negative height", packedBmp(4, -4, std::vector<uint8_t>(48, 7)),
         "\tbmp size not positive : data/maps/small.bmp\n"},
        {"huge", packedBmp(0x10000, 0x10000, std::vector<uint8_t>(48, 7)),
         "\tbmp pixel data too short : data/maps/small.bmp\n"},
        {"pixels cut", cutInPixels, "\tbmp pixel data too short : data/maps/small.bmp\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh course per case, so a copy left by one case cannot hide another case's refusal.
        SmallCourse course;
        // Cleared so errLogText holds only this case's message.
        std::remove("err.txt");
        // Removes the previous case's bitmap, so the "missing" case really finds none.
        std::remove("data/maps/small.bmp");
        if (!c.bytes.empty())
            writeBinaryFile("data/maps/small.bmp", c.bytes);
        // Only the .rgb map path is passed, and the messages show the bitmap name taken from it,
        // small.bmp. Every refusal returns 1.
        EXPECT_EQ(course.world.placeObjects("data/maps/small.rgb", course.models), 1);
        EXPECT_EQ(errLogText(), header + c.detail);
        // A refused bitmap places nothing, not even part of the picture.
        EXPECT_TRUE(course.models[0]->placedObjects.empty());
    }
}

TEST(SceneryWorld, CopiesStandOnTheTerrainEvenOffTheGrid)
{
    ScratchDir scratch;
    SmallCourse course;
    // Column 0 lands at x = 200, one cell past the grid's last column: it
    // takes the height at the grid's edge.
    writeBinaryFile("data/maps/small.bmp",
                    packedBmp(4, 4, pixelsWith(4, 4, {{3, 0, 0, 160, 0}, {1, 2, 0, 160, 0}, {2, 2, 9, 9, 9}})));
    EXPECT_EQ(course.world.placeObjects("data/maps/small.rgb", course.models), 0);
    EXPECT_EQ(errLogText(), "");
    const auto& copies = course.models[0]->placedObjects;
    ASSERT_EQ(copies.size(), 2u);
    // Three pixels are written but only two copies result; the third pixel's colour differs from
    // the tree's 0 160 0.
    EXPECT_EQ(copies[0]->transform.getTranslation().x, 100.0f);
    // 10 * 2 + 1.
    EXPECT_EQ(copies[0]->baseHeight, 21.0f);  // grid point (2, 1)
    EXPECT_EQ(copies[1]->transform.getTranslation().x, 200.0f);
    // 10 * 3 + 3.
    EXPECT_EQ(copies[1]->baseHeight, 33.0f);  // grid point (3, 3), the nearest
    for (const KesPlacedObject* copy : copies)
        EXPECT_NE(copy->box, nullptr);
}

TEST(SceneryWorld, TheObjectMapIsNamedAfterTheMap)
{
    ScratchDir scratch;
    std::filesystem::create_directories("data/maps");
    // small.txt, not small.rgb: loadObjects finds the object map by swapping the map's extension.
    writeTextFile("data/maps/small.txt", "#\n1 tree.3DS 0 160 0\n#\n1 0.08 -90 0 0\n");
    KesWorld world;
    std::vector<KesTextureBatch*> textureBatches;
    std::vector<KesMaterialBatch*> materialBatches;
    std::vector<KesMaterial*> materials;
    std::vector<KesObject*> models;
    EXPECT_EQ(world.loadObjects("data/maps/small.rgb", textureBatches, materialBatches, materials, models), 0);
    ASSERT_EQ(world.objectTypes.size(), 1u);
    EXPECT_EQ(world.objectTypes[0]->transforms.size(), 1u);
    // The model cache took the name (the file is missing here).
    ASSERT_EQ(models.size(), 1u);
    // The model name gets the data/models/ prefix.
    EXPECT_EQ(models[0]->fileName, "data/models/tree.3DS");
    EXPECT_EQ(world.objectTypes[0]->modelIndex, 0);

    std::remove("err.txt");
    // No other.txt exists, so this load fails with 1 and logs the name it looked for.
    EXPECT_EQ(world.loadObjects("data/maps/other.rgb", textureBatches, materialBatches, materials, models), 1);
    EXPECT_EQ(errLogText(), "Error KesWorld::loadObjects \n\tobjectmap not found: data/maps/other.txt\n");
    // Freed here, as SmallCourse's destructor does for its own lists.
    deleteAll(world.objectTypes);
    deleteAll(models);
}
