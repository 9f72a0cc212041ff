// Damaged copies of the generated height map and material map against the
// course's readers: each must load or be refused with one "err.txt" message,
// never crash, leak or read out of bounds (run it under the sanitizers).
// KES_FUZZ_ITERATIONS sets the number of mutants per file (default 400).

#include "ImageFixtures.h"
#include "KesWorld.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Loads a generated map from the game data directory. An empty read is recorded as a non-fatal
// failure that names the file and the directory, and the empty bytes are still returned, so each
// caller must check the size before indexing.
Bytes generated(const char* name)
{
    Bytes bytes = readBinaryFile(gameDataDir() + "/data/maps/" + name);
    if (bytes.empty())
        ADD_FAILURE() << "no generated " << name << " in " << gameDataDir();
    return bytes;
}

// The generated heights again, run-length encoded.
Bytes runLengthCopy(const Bytes& verbatim)
{
    // SGI headers store the width big-endian in bytes 6 and 7 and the height in bytes 8 and 9. The
    // caller has already asserted more than 512 bytes.
    const int width = verbatim[6] << 8 | verbatim[7];
    const int height = verbatim[8] << 8 | verbatim[9];
    // Channel 0 of the verbatim file starts right after the 512-byte header and holds width *
    // height bytes, which are re-encoded here as the second seed.
    return sgiRunLength(width, height, {Bytes(verbatim.begin() + 512, verbatim.begin() + 512 + width * height)});
}

void expectOneMessage(const std::string& log, const char* header, int mutant)
{
    // rfind from position 0 can match only at the very start, so this is a prefix test.
    ASSERT_EQ(log.rfind(header, 0), 0u) << "mutant " << mutant << ": " << log;
    // Exactly two line ends are allowed: the header's own and the one that ends the single detail
    // line.
    ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << "mutant " << mutant << ": " << log;
}

}  // namespace

TEST(TerrainFuzz, HeightMap)
{
    const Bytes verbatim = generated("twin_paths.rgb");
    ASSERT_GT(verbatim.size(), 512u);
    // Mutants alternate between the two seeds (i % 2), so both the verbatim reader and the
    // run-length reader are exercised.
    const std::vector<Bytes> seeds = {verbatim, runLengthCopy(verbatim)};
    ScratchDir scratch;
    // A fixed seed makes the mutant behind a reported number reproducible.
    std::mt19937 random(2024);
    const int n = fuzzIterations(400);
    for (int i = 0; i < n; ++i) {
        const Bytes file = mutateBytes(seeds[size_t(i) % seeds.size()], random);
        // Removing err.txt before each decode leaves errLog with only this mutant's message.
        std::remove("err.txt");
        std::vector<float> heights;
        int columns = 0, rows = 0;
        const int result = KesWorld::decodeHeightMap(file, "f.rgb", heights, columns, rows);
        if (result != 0) {
            ASSERT_EQ(result, 1);
            expectOneMessage(errLog(), "Error KesWorld::loadRGB \n", i);
            continue;
        }
        ASSERT_EQ(errLog(), "") << "mutant " << i;
        ASSERT_EQ(heights.size(), size_t(columns) * size_t(rows));
        // What loads must make a terrain whose queries stay on the grid.
        KesWorld world;
        ASSERT_EQ(world.buildTerrain(heights.data(), columns, rows), 0);
        for (int q = 0; q < 8; ++q) {
            // Coordinates run from -2000 to 9999, so queries land both on the grid and off it on
            // every side. Off-grid queries take the nearest edge and, with byte heights, must stay
            // in 0..255.
            const float x = float(int(random() % 12000) - 2000), z = float(int(random() % 12000) - 2000);
            const float h = world.getHeight(x, z);
            ASSERT_TRUE(h >= 0.0f && h <= 255.0f) << h;
        }
    }
}

TEST(TerrainFuzz, MaterialMap)
{
    const Bytes heightMap = generated("twin_paths.rgb");
    const Bytes seed = generated("twin_paths_conv.bmp");
    std::vector<float> heights;
    int columns = 0, rows = 0;
    // The unmutated height map gives the terrain that each mutated material map's size is checked
    // against.
    ASSERT_EQ(KesWorld::decodeHeightMap(heightMap, "map.rgb", heights, columns, rows), 0);
    KesWorld world;
    ASSERT_EQ(world.buildTerrain(heights.data(), columns, rows), 0);
    ScratchDir scratch;
    std::mt19937 random(77);
    const int n = fuzzIterations(400);
    for (int i = 0; i < n; ++i) {
        writeBinaryFile("m.bmp", mutateBytes(seed, random));
        std::remove("err.txt");
        const int result = world.loadMatMap("m.bmp");
        if (result != 0) {
            ASSERT_EQ(result, 1);
            expectOneMessage(errLog(), "Error KesWorld::loadMatMap \n", i);
            // The same world serves every mutant, so a refusal that follows an accepted map must
            // also drop the weights that map left.
            ASSERT_EQ(world.materialWeights, nullptr);
            continue;
        }
        ASSERT_EQ(errLog(), "") << "mutant " << i;
        ASSERT_NE(world.materialWeights, nullptr);
        const float snow = world.getMaterialWeight(2000.0f, 1500.0f, KesGroundType::snow);
        // The small slack above 1 allows for rounding in the interpolated weight.
        ASSERT_TRUE(snow >= 0.0f && snow <= 1.0001f) << snow;
    }
}
