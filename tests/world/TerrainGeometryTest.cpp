// The height-map reader and the terrain built from a grid, without a window:
// SGI decoding in both storages, refusals, the strip, wall and index arrays,
// texture coordinates and the start position.

#include "ImageFixtures.h"
#include "KesInstance.h"
#include "KesWorld.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Fills n bytes from a seeded Mersenne Twister, each reduced modulo the given value. A small
// modulo repeats values often and so gives the run-length encoder long runs.
Bytes heightPattern(size_t n, unsigned seed, unsigned modulo = 256)
{
    std::mt19937 random(seed);
    Bytes out(n);
    for (uint8_t& b : out)
        b = uint8_t(random() % modulo);
    return out;
}

struct Decoded {
    // Starts at -1 so that a result which was never set cannot pass for success (0) or refusal
    // (1).
    int result = -1;
    std::vector<float> heights;
    int columns = 0;
    int rows = 0;
};

Decoded decode(const Bytes& file)
{
    Decoded d;
    // The fixed name "map.rgb" is what the truncation and offset messages in the refusal cases
    // quote.
    d.result = KesWorld::decodeHeightMap(file, "map.rgb", d.heights, d.columns, d.rows);
    return d;
}

// The expected heights are the bytes themselves as floats, unscaled, which is what the decoder
// must return.
std::vector<float> asHeights(const Bytes& bytes) { return std::vector<float>(bytes.begin(), bytes.end()); }

// A run-length file with the given packet bytes for each row (tables built here).
Bytes runLengthFile(int width, const std::vector<Bytes>& rowPackets, int channels = 1)
{
    // Writes an SGI run-length file by hand from raw packet bytes, so tests can feed in packets
    // the fixture encoder would never produce. The layout is the 512-byte header, then a start
    // table and a length table of height * channels big-endian 32-bit entries each, then the
    // packets.
    const int height = int(rowPackets.size());
    Bytes out = sgiHeader(1, width, height, channels);
    // The data begins after both tables, which take 8 bytes per row and channel: for 3 rows of 1
    // channel, 512 + 24 = 536.
    uint32_t offset = uint32_t(512 + size_t(height) * channels * 8);
    Bytes starts, lengths;
    // SGI tables are big-endian, so the high byte goes first.
    auto put32be = [](Bytes& b, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(uint8_t(v >> s));
    };
    // Each channel repeats the same rows, so the tables list all rows of channel 0, then all rows
    // of channel 1, with offsets rising in that order.
    for (int c = 0; c < channels; ++c)
        for (const Bytes& packets : rowPackets) {
            put32be(starts, offset);
            put32be(lengths, uint32_t(packets.size()));
            offset += uint32_t(packets.size());
        }
    out.insert(out.end(), starts.begin(), starts.end());
    out.insert(out.end(), lengths.begin(), lengths.end());
    // The packets are appended in table order, so every start offset points at its own row.
    for (int c = 0; c < channels; ++c)
        for (const Bytes& packets : rowPackets)
            out.insert(out.end(), packets.begin(), packets.end());
    return out;
}

}  // namespace

TEST(HeightMap, VerbatimAndRunLengthStoragesGiveTheSameHeights)
{
    struct Case {
        int width, height;
        unsigned modulo;  // small values make long runs
    };
    // 130 columns is more than the 127 a single packet can count, so each run-length row needs
    // more than one packet. Modulo 2 and 3 give long runs.
    for (Case c : {Case{2, 2, 256}, Case{9, 3, 3}, Case{130, 4, 2}, Case{7, 5, 256}}) {
        SCOPED_TRACE(c.width);
        const Bytes plane = heightPattern(size_t(c.width) * c.height, unsigned(c.width), c.modulo);
        Decoded verbatim = decode(sgiVerbatim(c.width, c.height, {plane}));
        Decoded runLength = decode(sgiRunLength(c.width, c.height, {plane}));
        ASSERT_EQ(verbatim.result, 0);
        ASSERT_EQ(runLength.result, 0);
        EXPECT_EQ(verbatim.columns, c.width);
        EXPECT_EQ(verbatim.rows, c.height);
        EXPECT_EQ(verbatim.heights, asHeights(plane));
        EXPECT_EQ(runLength.heights, asHeights(plane));
    }
    // Only channel 0 is read, in both storages.
    const Bytes first = heightPattern(12, 1), other = heightPattern(12, 2);
    // The file has three channels in verbatim storage and four in run-length storage. The heights
    // come from the first plane only.
    EXPECT_EQ(decode(sgiVerbatim(4, 3, {first, other, other})).heights, asHeights(first));
    EXPECT_EQ(decode(sgiRunLength(4, 3, {first, other, other, other})).heights, asHeights(first));
}

TEST(HeightMap, RunsPastTheRowEndSpillIntoTheNextRowAndAreCutAtTheGridEnd)
{
    // Row 0 repeats 7 five times (2 too many), row 1 is literal 1 2 3, row
    // 2 repeats 9 six times: the excess of row 0 is overwritten by row 1,
    // that of the last row is dropped.
    Decoded d = decode(runLengthFile(3, {{5, 7}, {0x83, 1, 2, 3}, {6, 9}}));
    ASSERT_EQ(d.result, 0);
    // A packet byte with the high bit clear repeats the next byte that many times, while 0x83
    // copies the next 3 bytes literally.
    EXPECT_EQ(d.heights, (std::vector<float>{7, 7, 7, 1, 2, 3, 9, 9, 9}));
    // A row's runs that overrun into a later row stay where that row does
    // not write: here row 1 is written by its own runs only up to x = 1.
    Decoded spill = decode(runLengthFile(3, {{5, 7}, {2, 4, 1, 5}, {3, 0}}));
    ASSERT_EQ(spill.result, 0);
    // Here {2, 4, 1, 5} is 4 twice and then 5 once, and {3, 0} is 0 three times.
    EXPECT_EQ(spill.heights, (std::vector<float>{7, 7, 7, 4, 4, 5, 0, 0, 0}));
}

TEST(HeightMap, ByteHeightsReachTwoHundredFiftyFive)
{
    Decoded d = decode(sgiVerbatim(2, 2, {{0, 255, 128, 1}}));
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(d.heights, (std::vector<float>{0, 255, 128, 1}));
}

TEST(HeightMap, RefusesDamagedFilesWithOneMessage)
{
    const std::string header = "Error KesWorld::loadRGB \n";
    // A valid 4 x 3 verbatim file, which each case below damages in one place.
    const Bytes good = sgiVerbatim(4, 3, {heightPattern(12, 3)});
    auto with = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Bytes badOffset = sgiRunLength(4, 3, {heightPattern(12, 4)});
    // The start table begins at byte 512, so row 1's entry is at 516. Setting its high byte to
    // 0x7F puts the row at least 0x7F000000 bytes into the file.
    badOffset[512 + 4] = 0x7F;  // row 1 starts far past the end
    Bytes shortRun = sgiRunLength(4, 3, {heightPattern(12, 5)});
    // Cutting 4 bytes removes the end of the last row's packets while the tables still claim them.
    shortRun.resize(shortRun.size() - 4);
    Bytes noTables = sgiHeader(1, 4, 3, 1);
    // A run-length header for 3 rows needs 24 table bytes after byte 512, but only 10 remain.
    noTables.resize(512 + 10);
    struct Case {
        const char* what;
        Bytes file;
        std::string detail;
    };
    // The offsets follow the SGI header: 0 is the magic's high byte, 2 the storage, 3 the bytes
    // per channel, 6 and 7 the width, 11 the low byte of the channel count and 107 the low byte of
    // the colour map field. Writing 0x10 over byte 6 of width 4 gives 0x1004 = 4100. In the last
    // case row 1 holds only zero-count packets, and the file is refused as truncated.
    const std::vector<Case> cases = {
        {"magic", with(0, 0x02), "\tmagic!=474\n"},
        {"storage 2", with(2, 2), "\tformat>1\n"},
        {"two bytes a channel", with(3, 2), "\tbpc==2 not supported\n"},
        {"five channels", with(11, 5), "\tzsize>4\n"},
        {"colour map", with(107, 1), "\tcolormap!=0\n"},
        {"header cut", Bytes(good.begin(), good.begin() + 300), "\tfile truncated: map.rgb\n"},
        {"no channel", with(11, 0), "\tzsize==0: no channel to read\n"},
        {"one column", with(7, 1), "\tmap size not supported: 1 x 3\n"},
        {"too wide", with(6, 0x10), "\tmap size not supported: 4100 x 3\n"},
        {"verbatim data short", Bytes(good.begin(), good.end() - 1), "\tfile truncated: map.rgb\n"},
        {"run-length tables short", noTables, "\tfile truncated: map.rgb\n"},
        {"run-length offset past the end", badOffset, "\trow 1 starts outside the file: map.rgb\n"},
        {"run-length data short", shortRun, "\tfile truncated: map.rgb\n"},
        {"zero-count packets to the end", runLengthFile(3, {{3, 1}, {0, 0, 0x80}}), "\tfile truncated: map.rgb\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scratch directory for each case starts it with no err.txt.
        ScratchDir scratch;
        Decoded d = decode(c.file);
        EXPECT_EQ(d.result, 1);
        // The whole log must be exactly the header followed by this one detail line.
        EXPECT_EQ(errLog(), header + c.detail);
    }
}

TEST(HeightMap, LoaderChoosesByCaseSensitiveExtensionAndReportsMissingFiles)
{
    ScratchDir scratch;
    std::vector<KesObject*> models;
    KesWorld world;
    // The upper-case extension is refused as unknown, and the message quotes it without the dot.
    EXPECT_EQ(world.loadHeightMap("maps/map.RGB", models), 1);
    EXPECT_EQ(errLog(), "Error KesWorld::loadHeightMap maps/map.RGB\n\tunknown file format: RGB\n");
    std::remove("err.txt");
    EXPECT_EQ(world.loadHeightMap(nullptr, models), 1);
    // A null name still writes a header, with an empty name in it.
    EXPECT_EQ(errLog(), "Error KesWorld::loadHeightMap \n\tno filename\n");
    std::remove("err.txt");
    EXPECT_EQ(world.loadHeightMap("none.sgi", models), 1);
    // ".sgi" is taken as SGI and handed to loadRGB, whose header is the one that reports the
    // missing file.
    EXPECT_EQ(errLog(), "Error KesWorld::loadRGB \n\tfile not found: none.sgi\n");
    // A failed load leaves neither heights nor terrain geometry behind.
    EXPECT_EQ(world.heights, nullptr);
    EXPECT_EQ(world.terrainGeom, nullptr);
}

// ---- Geometry -----------------------------------------------------------------

namespace {

// Strip vertices are packed as x, y, z floats, so vertex v starts at 3 * v.
const float* vertexAt(const KesWorld& world, int v) { return world.stripVertices + 3 * size_t(v); }

// y of the normal of triangle t (three indices) by the right-hand rule.
KesVector triangleNormal(const KesWorld& world, const int* t)
{
    KesVector p0(vertexAt(world, t[0])), p1(vertexAt(world, t[1])), p2(vertexAt(world, t[2]));
    KesVector n = (p1 - p0).cross(p2 - p0);
    n.normalize();
    return n;
}

}  // namespace

TEST(TerrainGeometry, StripsWallsAndIndicesFollowTheGridLayout)
{
    const int W = 7, H = 6;
    std::vector<float> grid(W * H);
    // Heights i % 13 make neighbouring points differ, so each vertex's y can be told apart.
    for (int i = 0; i < W * H; ++i)
        grid[i] = float(i % 13);
    KesWorld world;
    ASSERT_EQ(world.buildTerrain(grid.data(), W, H), 0);
    EXPECT_EQ(world.columns, W);
    EXPECT_EQ(world.rows, H);
    EXPECT_EQ(world.shadowTileCells, 25);
    // One strip per row of cells pairs each point (x, z) with (x, z + 1), giving 2 * 7 * 5 = 70
    // vertices.
    EXPECT_EQ(world.stripVertexCount(), 2 * W * (H - 1));
    // Each cell has two triangles, or 6 indices, giving 6 * 6 * 5 = 180.
    EXPECT_EQ(world.terrainIndexCount(), 6 * (W - 1) * (H - 1));
    EXPECT_NE(world.terrainGeom, nullptr);
    EXPECT_NE(world.probeSphere, nullptr);

    for (int z = 0; z < H - 1; ++z)
        for (int x = 0; x < W; ++x) {
            // In strip z, vertex 2x is grid point (x, z) and vertex 2x + 1 is (x, z + 1). Points
            // are 50 apart in both x and z.
            const float* a = vertexAt(world, 2 * W * z + 2 * x);
            const float* b = vertexAt(world, 2 * W * z + 2 * x + 1);
            EXPECT_EQ(a[0], x * 50.0f);
            EXPECT_EQ(a[1], grid[x + z * W]);
            EXPECT_EQ(a[2], z * 50.0f);
            EXPECT_EQ(b[0], x * 50.0f);
            EXPECT_EQ(b[1], grid[x + (z + 1) * W]);
            EXPECT_EQ(b[2], (z + 1) * 50.0f);
        }

    // Lower and upper triangle of every cell, both facing up.
    for (int z = 0; z < H - 1; ++z)
        for (int k = 0; k <= 2 * W - 4; k += 2) {
            const int b = k + 2 * W * z;
            // Each strip owns 6 * (W - 1) indices, and each cell owns 6 of them at offset 3 * k.
            // For z = 1 and k = 2 the cell starts at 36 + 6 = 42 and reads 16, 17, 18, 17, 19, 18.
            const int* t = world.triangleIndices + 6 * (W - 1) * z + 3 * k;
            EXPECT_EQ(std::vector<int>(t, t + 6), (std::vector<int>{b, b + 1, b + 2, b + 1, b + 3, b + 2}));
            // A positive y means the right-hand rule gives the triangle an upward face.
            EXPECT_GT(triangleNormal(world, t).y, 0.0f);
            EXPECT_GT(triangleNormal(world, t + 3).y, 0.0f);
        }

    // Walls: eight corners, every triangle facing the course's middle.
    const int B = world.wallVertexStart();
    // The grid spans 0..300 in x and 0..250 in z. The expected corners stand 100 in from each x
    // edge and 50 in from each z edge, and run from height 0 to 1000.
    const float expected[8][3] = {{100, 0, 50},  {100, 1000, 50},  {200, 1000, 50},  {200, 0, 50},
                                  {100, 0, 200}, {100, 1000, 200}, {200, 1000, 200}, {200, 0, 200}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(std::vector<float>(vertexAt(world, B + i), vertexAt(world, B + i) + 3),
                  std::vector<float>(expected[i], expected[i] + 3));
    // This is the centre of the wall box.
    const KesVector middle(150.0f, 500.0f, 125.0f);
    // The wall indices follow the terrain indices in the same array, 8 triangles of 3 indices
    // each.
    const int* walls = world.triangleIndices + world.terrainIndexCount();
    for (int t = 0; t < 8; ++t) {
        SCOPED_TRACE(t);
        for (int i = 0; i < 3; ++i)
            EXPECT_GE(walls[3 * t + i], B);
        KesVector toMiddle = middle - KesVector(vertexAt(world, walls[3 * t]));
        // A positive dot product with the way to the middle means the triangle faces inward.
        EXPECT_GT(triangleNormal(world, walls + 3 * t).dot(toMiddle), 0.0f);
    }
}

TEST(TerrainGeometry, SnowAndGrassCoordinatesTileTheGrid)
{
    const int W = 4, H = 3;
    std::vector<float> grid(W * H, 0.0f);
    KesWorld world;
    ASSERT_EQ(world.buildTerrain(grid.data(), W, H), 0);
    // Each strip vertex has two texture coordinates.
    ASSERT_EQ(world.snowTexCoords.size(), size_t(world.stripVertexCount()) * 2);
    for (int z = 0; z < H - 1; ++z)
        for (int x = 0; x < W; ++x)
            for (int dz = 0; dz < 2; ++dz) {
                const size_t v = size_t(2 * W * z + 2 * x + dz);
                // Snow repeats every 12 cells and grass every 3, so at x = 3 snow gives 0.25 and
                // grass gives 1.
                EXPECT_FLOAT_EQ(world.snowTexCoords[2 * v], x / 12.0f);
                EXPECT_FLOAT_EQ(world.snowTexCoords[2 * v + 1], (z + dz) / 12.0f);
                EXPECT_FLOAT_EQ(world.grassTexCoords[2 * v], x / 3.0f);
                EXPECT_FLOAT_EQ(world.grassTexCoords[2 * v + 1], (z + dz) / 3.0f);
            }
}

TEST(TerrainGeometry, RefusesGridsWithoutACellAndReplacesAnEarlierTerrain)
{
    KesWorld world;
    const float one[2] = {1.0f, 2.0f};
    // A grid needs at least 2 x 2 points to hold one cell.
    EXPECT_EQ(world.buildTerrain(one, 1, 2), 1);
    EXPECT_EQ(world.buildTerrain(one, 2, 1), 1);
    EXPECT_EQ(world.buildTerrain(nullptr, 2, 2), 1);
    // Refused builds leave the world without heights.
    EXPECT_EQ(world.heights, nullptr);

    std::vector<float> small(4, 5.0f), large(9 * 8, 7.0f);
    ASSERT_EQ(world.buildTerrain(small.data(), 2, 2), 0);
    // Building again replaces the first grid, so the last of the 72 heights is the larger grid's.
    ASSERT_EQ(world.buildTerrain(large.data(), 9, 8), 0);
    EXPECT_EQ(world.columns, 9);
    EXPECT_EQ(world.heights[9 * 8 - 1], 7.0f);
}

TEST(TerrainGeometry, StartPositionAndPlacementUseTheHeightAtTheStartPoint)
{
    // Off this small grid the height is that of its nearest edge.
    const int W = 4, H = 4;
    std::vector<float> grid(W * H, 30.0f);
    grid[3 + 1 * W] = 40.0f;
    grid[3 + 2 * W] = 40.0f;
    ScratchDir scratch;
    std::vector<KesObject*> models;
    writeBinaryFile("map.rgb", sgiVerbatim(W, H, {Bytes(grid.begin(), grid.end())}));
    KesWorld world;
    ASSERT_EQ(world.loadRGB("map.rgb", models), 0);
    EXPECT_FLOAT_EQ(world.startPosition[0], 2000.0f);
    EXPECT_FLOAT_EQ(world.startPosition[1], world.getHeight(2000.0f, 90.0f) + 1.0f);
    // x = 2000 lies far past the grid's 0..150, so the height is that of column 3. z = 90 lies
    // between row 1 (z 50) and row 2 (z 100), both 40 there, so the ground is 40 and the start is
    // 1 above it.
    EXPECT_FLOAT_EQ(world.startPosition[1], 41.0f);
    EXPECT_FLOAT_EQ(world.startPosition[2], 90.0f);

    KesInstance mount;
    // Sets the instance's translation to the start position.
    world.placeAtStart(&mount);
    KesVector at = mount.transform.getTranslation();
    EXPECT_FLOAT_EQ(at.x, 2000.0f);
    EXPECT_FLOAT_EQ(at.y, 41.0f);
    EXPECT_FLOAT_EQ(at.z, 90.0f);
}
