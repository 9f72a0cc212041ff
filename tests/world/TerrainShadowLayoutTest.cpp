// The baked terrain shadow without a window: how the texture is cut into
// tiles for courses of many sizes and GL limits, the matrix that flattens the
// scenery along the light, and the texture coordinates that lay the tiles
// back over the grid.

#include "KesMatrix.h"
#include "KesVector.h"
#include "KesWorld.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kTile = KesWorld::kShadowTileSize;

struct LayoutCase {
    const char* name;
    int columns, rows, maxTextureSize;
    int across, down, step;
    size_t tiles;
};

const LayoutCase kLayoutCases[] = {
    {"256 square, room for 8192", 256, 256, 16384, 16, 16, 16, 256},
    {"256 square, exactly 8192", 256, 256, 8192, 16, 16, 16, 256},
    {"256 square, largest 4096", 256, 256, 4096, 8, 8, 32, 64},
    {"the default course", 80, 66, 16384, 4, 4, 20, 16},
    {"50 wide never gets one tile", 50, 50, 16384, 2, 2, 25, 4},
    {"small course", 20, 20, 16384, 2, 2, 10, 4},
    // Too tall though the width fits: both sides are halved.
    {"tall course", 256, 512, 8192, 8, 16, 32, 128},
    // 90 / 4 leaves columns over: the tiles grow to 23 cells to hold them.
    {"width not a multiple", 90, 70, 16384, 4, 4, 23, 16},
    // Narrow and long: 15-cell tiles would leave rows beyond the texture.
    {"narrow and long", 30, 200, 16384, 2, 8, 25, 16},
    {"one tile is all GL holds", 80, 66, 512, 1, 1, 80, 1},
    {"not even one tile", 80, 66, 256, 0, 0, 0, 0},
};

}  // namespace

TEST(TerrainShadowLayout, TileTable)
{
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.name);
        const KesWorld::ShadowTileLayout layout = KesWorld::shadowTileLayout(c.columns, c.rows, 25, c.maxTextureSize);
        EXPECT_EQ(layout.across, c.across);
        EXPECT_EQ(layout.down, c.down);
        EXPECT_EQ(layout.step, c.step);
        EXPECT_LE(layout.textureWidth(), c.maxTextureSize);
        EXPECT_LE(layout.textureHeight(), c.maxTextureSize);
        EXPECT_EQ(KesWorld::shadowTiles(layout, c.columns, c.rows).size(), c.tiles);
    }
}

TEST(TerrainShadowLayout, TilesCoverTheGridInsideTheTexture)
{
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.name);
        const KesWorld::ShadowTileLayout layout = KesWorld::shadowTileLayout(c.columns, c.rows, 25, c.maxTextureSize);
        if (layout.step == 0)
            continue;
        const std::vector<KesWorld::ShadowTile> tiles = KesWorld::shadowTiles(layout, c.columns, c.rows);
        ASSERT_FALSE(tiles.empty());
        for (const KesWorld::ShadowTile& tile : tiles) {
            EXPECT_GE(tile.texelX, 0);
            EXPECT_GE(tile.texelY, 0);
            EXPECT_LE(tile.texelX + kTile, layout.textureWidth());
            EXPECT_LE(tile.texelY + kTile, layout.textureHeight());
            // Tile (c, r) lands at 512 * (c / step), 512 * (r / step).
            EXPECT_EQ(tile.texelX, kTile * (tile.column / layout.step));
            EXPECT_EQ(tile.texelY, kTile * (tile.row / layout.step));
        }
        // The last tiles reach past the last grid point in both directions.
        EXPECT_GE(tiles.back().column + layout.step, c.columns - 1);
        EXPECT_GE(tiles.back().row + layout.step, c.rows - 1);
        // Rows first, then columns, as the bake draws them.
        EXPECT_EQ(tiles[0].column, 0);
        EXPECT_EQ(tiles[0].row, 0);
        if (tiles.size() > 1 && layout.across > 1) {
            EXPECT_EQ(tiles[1].row, 0);
        }
    }
}

TEST(TerrainShadowLayout, FlatteningSlidesPointsAlongTheLightToTheGround)
{
    struct Case {
        const char* name;
        KesVector light;
        float point[3];
        float expected[3];
    };
    KesVector gameLight(0.0f, 1.0f, -1.0f);
    gameLight.normalize();
    const Case cases[] = {
        {"game light", gameLight, {3, 10, 7}, {3, 17, -999}},
        {"game light, on the ground", gameLight, {120, 0, 45}, {120, 45, -999}},
        {"slanted light", KesVector(1, 2, 3), {4, 10, 20}, {-1, 5, -999}},
        {"straight down", KesVector(0, 1, 0), {4, 10, 20}, {4, 20, -999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KesMatrix flatten = KesWorld::shadowFlatteningMatrix(c.light);
        float p[3] = {c.point[0], c.point[1], c.point[2]};
        flatten.transformPoint(p);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i], c.expected[i], 1e-3f) << i;
        // Nothing projective: w stays 1.
        EXPECT_EQ(flatten.m[3], 0.0f);
        EXPECT_EQ(flatten.m[7], 0.0f);
        EXPECT_EQ(flatten.m[11], 0.0f);
        EXPECT_EQ(flatten.m[15], 1.0f);
    }
}

TEST(TerrainShadowLayout, TexCoordsFollowTheStripsAndEndBeforeOne)
{
    const int w = 256, h = 256;
    const KesWorld::ShadowTileLayout layout = KesWorld::shadowTileLayout(w, h, 25, 16384);
    const std::vector<float> uv = KesWorld::shadowTexCoords(layout, w, h);
    ASSERT_EQ(uv.size(), size_t(w) * 4 * (h - 1));
    // Grid point (x, z), then (x, z + 1).
    const auto at = [&](int x, int z) { return &uv[(size_t(z) * w + size_t(x)) * 4]; };
    EXPECT_FLOAT_EQ(at(0, 0)[0], 0.0f);
    EXPECT_FLOAT_EQ(at(0, 0)[1], 0.0f);
    EXPECT_FLOAT_EQ(at(0, 0)[3], 1.0f / h);
    EXPECT_FLOAT_EQ(at(5, 9)[0], 5.0f / w);
    EXPECT_FLOAT_EQ(at(5, 9)[1], 9.0f / h);
    EXPECT_FLOAT_EQ(at(w - 1, 0)[0], float(w - 1) / w);
    EXPECT_FLOAT_EQ(at(w - 1, h - 2)[3], float(h - 1) / h);
}

// Each grid point's coordinates lead to the texel where its tile drew it,
// also where the tiles do not match the grid exactly.
TEST(TerrainShadowLayout, TexCoordsPointWhereTheTilesPutEachGridPoint)
{
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.name);
        const KesWorld::ShadowTileLayout layout = KesWorld::shadowTileLayout(c.columns, c.rows, 25, c.maxTextureSize);
        if (layout.step == 0) {
            EXPECT_TRUE(KesWorld::shadowTexCoords(layout, c.columns, c.rows).empty());
            continue;
        }
        const std::vector<float> uv = KesWorld::shadowTexCoords(layout, c.columns, c.rows);
        ASSERT_EQ(uv.size(), size_t(c.columns) * 4 * (c.rows - 1));
        for (int z = 0; z < c.rows - 1; z += 7)
            for (int x = 0; x < c.columns; x += 3) {
                const float* st = &uv[(size_t(z) * c.columns + size_t(x)) * 4];
                const int tileColumn = x / layout.step, tileRow = z / layout.step;
                const float texelX = kTile * (tileColumn + float(x - tileColumn * layout.step) / layout.step);
                const float texelY = kTile * (tileRow + float(z - tileRow * layout.step) / layout.step);
                EXPECT_NEAR(st[0] * layout.textureWidth(), texelX, 1e-2f) << x << "," << z;
                EXPECT_NEAR(st[1] * layout.textureHeight(), texelY, 1e-2f) << x << "," << z;
                EXPECT_LT(st[0], 1.0f);
                EXPECT_LT(st[3], 1.0f + 1e-6f);
            }
    }
}

// The cache's fingerprint of what the shadows were baked from tells apart
// every change a course maker can make to those files.
TEST(TerrainShadowLayout, SourceFingerprintChangesWithAnyFile)
{
    ScratchDir scratch;
    writeTextFile("course.txt", "1 tree.3DS 0 160 0\n");
    writeTextFile("tree.3DS", "MM\x01\x02");
    const std::vector<std::string> files = {"course.txt", "tree.3DS", "tree.mat"};
    const uint64_t original = KesWorld::fingerprintFiles(files);
    EXPECT_EQ(KesWorld::fingerprintFiles(files), original);

    struct Case {
        const char* name;
        std::function<void()> edit;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"one byte changed", [] { writeTextFile("course.txt", "1 tree.3DS 0 161 0\n"); }, files},
        {"a line added", [] { writeTextFile("course.txt", "1 tree.3DS 0 160 0\n1 0.1 0 0 0 0 0 0\n"); }, files},
        {"a side file appears", [] { writeTextFile("tree.mat", ""); }, files},
        {"a file goes", [] { std::remove("tree.3DS"); }, files},
        {"another file named", [] {}, {"course.txt", "tree.3DS", "other.mat"}},
        {"the same bytes moved between files",
         [] {
             writeTextFile("course.txt", "1 tree.3DS 0 160 0\nMM");
             writeTextFile("tree.3DS", "\x01\x02");
         },
         files},
    };
    for (const Case& c : cases) {
        writeTextFile("course.txt", "1 tree.3DS 0 160 0\n");
        writeTextFile("tree.3DS", "MM\x01\x02");
        std::remove("tree.mat");
        c.edit();
        EXPECT_NE(KesWorld::fingerprintFiles(c.files), original) << c.name;
    }
}
