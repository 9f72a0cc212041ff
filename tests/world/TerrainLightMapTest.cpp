// The light map without a window: texture size and cache name, normals,
// shading, the filling between grid texels, the blur (separable against the
// direct sum) and the cache on disk.

#include "ImageFixtures.h"
#include "KesImage.h"
#include "KesWorld.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

namespace {

// Fills the grid row by row at index x + z * W and builds the terrain. A failed build ends only
// this helper.
void buildGrid(KesWorld& world, int W, int H, float (*height)(int, int))
{
    std::vector<float> grid(size_t(W) * H);
    for (int z = 0; z < H; ++z)
        for (int x = 0; x < W; ++x)
            grid[size_t(x + z * W)] = height(x, z);
    ASSERT_EQ(world.buildTerrain(grid.data(), W, H), 0);
}

float flat(int, int) { return 40.0f; }
// The height rises 10 per column, so every face shares one normal.
float tilted(int x, int) { return 10.0f * x; }
// The values are multiples of 4 from 0 to 88.
float rough(int x, int z) { return float((x * 37 + z * 91) % 23) * 4.0f; }

// Pixels are 3 bytes per texel, row-major. Only the first byte is read, and the bake test checks
// that all three bytes match.
unsigned char grey(const KesImage& image, int row, int column)
{
    return image.pixels[(size_t(row) * image.width + column) * 3];
}

}  // namespace

TEST(LightMap, TextureSizeIsAPowerOfTwoThatTheGrownCellsFill)
{
    struct Case {
        int a, W, H;
        int width, height, grown;
    };
    const Case cases[] = {
        {8, 256, 256, 4096, 4096, 16},  // 9 * 256 - 1 = 2303; 16 * 256 - 1 = 4095 still fits
        {8, 64, 64, 1024, 1024, 16},
        {8, 100, 100, 1024, 1024, 10},
        {8, 80, 66, 1024, 1024, 12},  // the columns stop the growth
        {8, 64, 200, 1024, 2048, 10},  // the rows stop it: 11 * 200 - 1 = 2199
        {8, 2, 2, 32, 32, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
        int width = 0, height = 0;
        EXPECT_EQ(KesWorld::lightMapSize(c.a, c.W, c.H, width, height), c.grown);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST(LightMap, CacheNameRecordsEveryInputOfTheBake)
{
    KesVector light(0.0f, 1.0f, 1.0f);
    light.normalize();
    // The extension is replaced by the three numbers and the light direction rounded to two
    // decimals, so 1/sqrt 2 prints as 0.71 and 12.345 as 12.35.
    EXPECT_EQ(KesWorld::lightMapCacheName("data/maps/twin_paths.rgb", 16, 4, 8, light),
              "data/maps/twin_paths_16_4_8_0.00_0.71_0.71.bmp");
    EXPECT_EQ(KesWorld::lightMapCacheName("m.sgi", 12, 2, 3, KesVector(-0.5f, 12.345f, 0.0f)),
              "m_12_2_3_-0.50_12.35_0.00.bmp");
}

TEST(LightMap, ShadeRisesWithTheLightOnTheSurface)
{
    struct Case {
        float d;
        int grey;
    };
    // The cases fit grey = 10 + 250 * d, truncated and held between 10 and 255. So 0.5 gives 135,
    // 0.97 gives 252.5, which truncates to 252, and 0.98 reaches 255.
    for (Case c : {Case{-1.0f, 10}, Case{0.0f, 10}, Case{0.5f, 135}, Case{0.97f, 252}, Case{0.98f, 255},
                   Case{1.0f, 255}}) {
        SCOPED_TRACE(c.d);
        EXPECT_EQ(int(KesWorld::lightMapShade(c.d)), c.grey);
    }
}

TEST(LightMap, VertexNormalsAreMeansOfTheFaceNormalsAroundEachPoint)
{
    KesWorld world;
    buildGrid(world, 4, 3, tilted);
    world.computeVertexNormals();
    ASSERT_NE(world.vertexNormals, nullptr);
    // The heights rise 10 per 50 in x, so each face normal lies along (-10, 50, 0).
    KesVector plane(-10.0f, 50.0f, 0.0f);
    plane.normalize();
    for (int v = 0; v < world.stripVertexCount(); ++v) {
        const float* n = world.vertexNormals + 3 * v;
        EXPECT_NEAR(n[0], plane.x, 1e-5f);
        EXPECT_NEAR(n[1], plane.y, 1e-5f);
        EXPECT_NEAR(n[2], 0.0f, 1e-5f);
    }
    // A peak: the mean of six different normals is shorter than 1.
    KesWorld peak;
    // Only the centre point is raised, to 30.
    buildGrid(peak, 3, 3, [](int x, int z) { return x == 1 && z == 1 ? 30.0f : 0.0f; });
    peak.computeVertexNormals();
    // Strip vertex 2 * 1 + 1 of row 0 is grid point (1, 1).
    const float* centre = peak.vertexNormals + 3 * (2 * 3 * 0 + 2 * 1 + 1);  // (1, 1) in row 0
    EXPECT_NEAR(centre[0], 0.0f, 1e-5f);
    EXPECT_NEAR(centre[2], 0.0f, 1e-5f);
    // The averaged normals are not rescaled, so faces that differ give a mean shorter than 1.
    EXPECT_LT(std::sqrt(centre[0] * centre[0] + centre[1] * centre[1] + centre[2] * centre[2]), 0.999f);
}

TEST(LightMap, GridTexelsAreShadedAndTheLastRowFadesToWhite)
{
    KesWorld world;
    buildGrid(world, 4, 3, flat);
    world.computeVertexNormals();
    const int a = 4;
    KesImage image;
    // With a = 4, grid point (x, z) lands on texel column 4x and row 4z.
    world.bakeLightMap(image, a, 16, 16, 0, 8);
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 16);
    // Facing up, lit from (0, 1, 1)/sqrt 2: d = 0.7071 -> 10 + 176.
    for (int z = 0; z < 2; ++z)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(grey(image, a * z, a * x), 186);
    // Row 2 lies half way between grid rows 0 and 1, across the columns 0 to 12 that the 4 points
    // span.
    for (int column = 0; column < 13; ++column)
        EXPECT_EQ(grey(image, 2, column), 186);  // between two shaded rows
    // The band below the last grid row climbs to its white.
    for (int o = 0; o <= a; ++o)
        EXPECT_EQ(grey(image, a + o, 0), 186 + (255 - 186) * o / a) << o;
    // The band from row 4 to row 8 rises in integer steps, with o = 2 giving 186 + 69 * 2 / 4 =
    // 220. Row 8 itself is white.
    EXPECT_EQ(grey(image, a * 2, 0), 255);
    // Every texel is grey; outside the grid the picture stays white.
    for (int i = 0; i < 16 * 16; ++i)
        EXPECT_TRUE(image.pixels[3 * i] == image.pixels[3 * i + 1] && image.pixels[3 * i] == image.pixels[3 * i + 2]);
    // This texel lies outside the 13 x 9 texels the grid covers.
    EXPECT_EQ(grey(image, 15, 15), 255);
}

TEST(LightMap, SeparableBlurMatchesTheDirectSumWithinOneGrey)
{
    struct Case {
        int width, lastRow, lastColumn, radius;
    };
    // lastRow is exclusive and lastColumn inclusive, as the check below shows. Each plane has
    // lastRow + 3 rows, so rows outside the region exist to be checked.
    for (Case c : {Case{40, 30, 35, 8}, Case{16, 16, 15, 3}, Case{12, 5, 4, 8}, Case{9, 1, 0, 2}}) {
        SCOPED_TRACE(c.width);
        std::mt19937 random(unsigned(c.width));
        std::vector<unsigned char> plane(size_t(c.width) * (c.lastRow + 3));
        for (unsigned char& g : plane)
            g = (unsigned char)(random() % 256);
        std::vector<unsigned char> direct = plane, fast = plane;
        // Four passes let rounding differences pile up before the 1-grey tolerance is checked.
        for (int pass = 0; pass < 4; ++pass) {
            KesWorld::blurLightMapDirect(direct.data(), c.width, c.lastRow, c.lastColumn, c.radius);
            KesWorld::blurLightMap(fast.data(), c.width, c.lastRow, c.lastColumn, c.radius);
        }
        for (size_t i = 0; i < plane.size(); ++i) {
            ASSERT_LE(std::abs(int(direct[i]) - int(fast[i])), 1) << i;
            const int row = int(i) / c.width, column = int(i) % c.width;
            if (row >= c.lastRow || column > c.lastColumn) {
                ASSERT_EQ(fast[i], plane[i]) << "outside the region " << i;
            }
        }
    }
    // A uniform area stays what it is: the weights are normalised.
    std::vector<unsigned char> uniform(20 * 20, 200);
    // The region covers all 20 rows and columns 0 to 19.
    KesWorld::blurLightMap(uniform.data(), 20, 20, 19, 8);
    for (unsigned char g : uniform)
        ASSERT_EQ(g, 200);
}

TEST(LightMap, FirstRunBakesAndCachesTheSecondLoadsAndABadCacheIsBakedAgain)
{
    ScratchDir scratch;
    // The first number in the name is the grown cell size 12, not the 8 passed in.
    const std::string cache = "course_12_4_8_0.00_0.71_0.71.bmp";
    KesWorld first;
    buildGrid(first, 5, 4, rough);
    first.createLightMap(8, 4, 8, "course.rgb");
    ASSERT_TRUE(std::filesystem::exists(cache));
    // Baking computes vertex normals; loading from the cache does not.
    EXPECT_NE(first.vertexNormals, nullptr);
    const Bytes baked = readBinaryFile(cache);
    // 5 x 4 points: (8+1)*5-1 = 44 -> 64 wide, 35 -> 64 high; a grows to 12
    // (13 * 5 - 1 = 64 would not fit).
    ASSERT_EQ(first.lightMapTexCoords.size(), size_t(first.stripVertexCount()) * 2);
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 5; ++x)
            for (int dz = 0; dz < 2; ++dz) {
                const size_t v = size_t(2 * 5 * z + 2 * x + dz);
                // The x coordinate is grid texel column 12x over the width minus one, 63.
                EXPECT_FLOAT_EQ(first.lightMapTexCoords[2 * v], 12.0f * x / 63.0f);
                EXPECT_FLOAT_EQ(first.lightMapTexCoords[2 * v + 1], 12.0f * (z + dz) / 65.0f);
            }

    KesWorld second;
    buildGrid(second, 5, 4, rough);
    second.createLightMap(8, 4, 8, "course.rgb");
    // No normals means the second world took the picture from the cache instead of baking it.
    EXPECT_EQ(second.vertexNormals, nullptr);
    EXPECT_EQ(second.lightMapTexCoords, first.lightMapTexCoords);
    EXPECT_EQ(errLog(), "");

    // Of the right name but the wrong size, or no picture at all: baked
    // again and rewritten.
    for (const Bytes& bad : {bmp24(4, 4, Bytes(48, 7)), Bytes{'B', 'M', 1, 2, 3}}) {
        writeBinaryFile(cache, bad);
        KesWorld again;
        buildGrid(again, 5, 4, rough);
        again.createLightMap(8, 4, 8, "course.rgb");
        EXPECT_NE(again.vertexNormals, nullptr);
        // The re-bake writes the same bytes as the first bake, so baking the same grid is
        // deterministic.
        EXPECT_EQ(readBinaryFile(cache), baked);
    }
}
