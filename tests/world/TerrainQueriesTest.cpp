// The material map and the terrain queries without a window: interpolation
// on the grid's triangles, material weights and blend colours, the trial
// move and the camera clearance against a small ODE mesh.

#include "ImageFixtures.h"
#include "KesCamera.h"
#include "KesInstance.h"
#include "KesWorld.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A world on a W x H grid whose heights come from f(x, z).
template <typename F>
void buildGrid(KesWorld& world, int W, int H, F f)
{
    // Fills the grid row by row from f at index x + z * W. A failed build ends only this helper.
    std::vector<float> grid(size_t(W) * H);
    for (int z = 0; z < H; ++z)
        for (int x = 0; x < W; ++x)
            grid[size_t(x + z * W)] = f(x, z);
    ASSERT_EQ(world.buildTerrain(grid.data(), W, H), 0);
}

// A packed 24-bit material map from R, G, B pixels, stored row z = grid row z.
Bytes materialMap(int width, int height, const Bytes& rgb) { return bmp24(width, height, rgb); }

}  // namespace

// ---- Interpolation --------------------------------------------------------------

TEST(TerrainHeight, FollowsTheLowerAndUpperTriangleOfEachCell)
{
    KesWorld world;
    // The spacing is 50, so this single cell spans 0..50 in x and z.
    const float corners[4] = {0.0f, 10.0f, 20.0f, 30.0f};  // (0,0), (1,0), (0,1), (1,1)
    ASSERT_EQ(world.buildTerrain(corners, 2, 2), 0);
    // In the lower triangle, where dx + dz <= 1: (1 - dx - dz) * 0 + dx * 10 + dz * 20 = 5 + 5 =
    // 10.
    EXPECT_FLOAT_EQ(world.getHeight(25.0f, 12.5f), 10.0f);  // lower: dx 0.5, dz 0.25
    // In the upper triangle: 30 + (1 - dx) * (20 - 30) + (1 - dz) * (10 - 30) = 30 - 2.5 - 10 =
    // 17.5.
    EXPECT_FLOAT_EQ(world.getHeight(37.5f, 25.0f), 17.5f);  // upper: dx 0.75, dz 0.5
    // Grid points exactly; on the diagonal both formulas meet.
    EXPECT_EQ(world.getHeight(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(world.getHeight(50.0f, 0.0f), 10.0f);
    EXPECT_EQ(world.getHeight(0.0f, 50.0f), 20.0f);
    EXPECT_FLOAT_EQ(world.getHeight(50.0f, 50.0f), 30.0f);
    // Points with dx + dz = 1 lie on the shared diagonal, where the lower formula must agree.
    for (float t : {0.1f, 0.5f, 0.9f}) {
        const float dx = t, dz = 1.0f - t;
        const float lower = (1 - dx - dz) * 0 + dx * 10 + dz * 20;
        EXPECT_NEAR(world.getHeight(50.0f * dx, 50.0f * dz), lower, 1e-4f);
    }
}

TEST(TerrainHeight, PositionsOffTheGridTakeTheNearestEdge)
{
    KesWorld world;
    // The heights are 10x + 100z on a grid spanning 0..100 in x and z.
    buildGrid(world, 3, 3, [](int x, int z) { return float(10 * x + 100 * z); });
    struct Case {
        float x, z, expected;
    };
    // Coordinates are clamped to the grid. (400, 25) becomes (100, 25), half way from 20 to 120,
    // so 70; (-1e9, 1e9) becomes corner (0, 2) at 200; NaN lands on (0, 0).
    for (Case c : {Case{-500.0f, 0.0f, 0.0f}, Case{100.0f, 0.0f, 20.0f}, Case{400.0f, 25.0f, 70.0f},
                   Case{100.0f, 100.0f, 220.0f}, Case{1e9f, 1e9f, 220.0f}, Case{-1e9f, 1e9f, 200.0f},
                   Case{NAN, NAN, 0.0f}}) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.z));
        EXPECT_FLOAT_EQ(world.getHeight(c.x, c.z), c.expected);
    }
    KesWorld empty;
    // A world without terrain answers 0.
    EXPECT_EQ(empty.getHeight(10.0f, 10.0f), 0.0f);
}

// ---- Material map -----------------------------------------------------------------

TEST(MaterialMap, WeightsAndBlendColoursFromThePaint)
{
    struct Case {
        const char* what;
        uint8_t r, g, b;
        float snow, grass, ice;
        float colour[4];
    };
    // The red, green and blue shares of r + g + b become the snow, grass and ice weights, with
    // black all snow: 50, 150, 200 gives 50/400, 150/400, 200/400. The cases fit a colour whose
    // RGB is grass over snow plus grass, 0.375 / 0.5 = 0.75, and whose alpha is ice.
    const Case cases[] = {
        {"black", 0, 0, 0, 1, 0, 0, {0, 0, 0, 0}},
        {"blue", 0, 0, 255, 0, 0, 1, {0, 0, 0, 1}},
        {"red", 200, 0, 0, 1, 0, 0, {0, 0, 0, 0}},
        {"green", 0, 90, 0, 0, 1, 0, {1, 1, 1, 0}},
        {"red and green", 100, 100, 0, 0.5f, 0.5f, 0, {0.5f, 0.5f, 0.5f, 0}},
        {"all three", 50, 150, 200, 0.125f, 0.375f, 0.5f, {0.75f, 0.75f, 0.75f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // BMP pixels are stored blue, green, red.
        const uint8_t bgr[3] = {c.b, c.g, c.r};
        Bytes pixels;
        for (int i = 0; i < 4; ++i)
            pixels.insert(pixels.end(), bgr, bgr + 3);
        std::vector<float> weights, colours;
        // The picture is 2 wide and the grid 2 x 2. Weights are kept per grid point and colours
        // per strip vertex.
        KesWorld::materialFromPixels(pixels.data(), 2, 2, 2, weights, colours);
        ASSERT_EQ(weights.size(), 12u);
        EXPECT_FLOAT_EQ(weights[0], c.snow);
        EXPECT_FLOAT_EQ(weights[1], c.grass);
        EXPECT_FLOAT_EQ(weights[2], c.ice);
        // There are 2 * W * (H - 1) strip vertices of 4 floats each.
        ASSERT_EQ(colours.size(), 2u * 2 * 1 * 4);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(colours[size_t(k)], c.colour[k]);
    }
}

TEST(MaterialMap, ColoursFollowTheStripOrderAndQueriesInterpolate)
{
    ScratchDir scratch;
    KesWorld world;
    buildGrid(world, 3, 2, [](int, int) { return 0.0f; });
    // A wider picture than the grid: only its first three columns count.
    // Row 0: red, green, blue, white; row 1: blue, red, green, black.
    const Bytes rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255,
                       0, 0, 255, 255, 0, 0, 0, 255, 0, 0, 0, 0};
    // A 4 x 2 picture is loaded for a 3 x 2 grid.
    writeBinaryFile("mat.bmp", materialMap(4, 2, rgb));
    ASSERT_EQ(world.loadMatMap("mat.bmp"), 0);
    EXPECT_EQ(errLog(), "");
    ASSERT_NE(world.materialWeights, nullptr);

    std::vector<float> weights, colours;
    Bytes bgr = bmp24(4, 2, rgb);
    // Dropping the 54-byte file and info header leaves the pixel rows. A row of 4 pixels is 12
    // bytes, already a multiple of 4, so no padding sits between rows.
    bgr.erase(bgr.begin(), bgr.begin() + 54);
    KesWorld::materialFromPixels(bgr.data(), 4, 3, 2, weights, colours);
    // Strip vertex 2x is grid point (x, 0), 2x + 1 is (x, 1).
    EXPECT_FLOAT_EQ(colours[4 * 2 + 0], 1.0f);  // (1, 0) green
    EXPECT_FLOAT_EQ(colours[4 * 3 + 3], 0.0f);  // (1, 1) red: no ice
    EXPECT_FLOAT_EQ(colours[4 * 4 + 3], 1.0f);  // (2, 0) blue
    EXPECT_FLOAT_EQ(colours[4 * 1 + 3], 1.0f);  // (0, 1) blue

    // x 50, z 0 is grid point (1, 0), which is green.
    const float p[3] = {50.0f, 0.0f, 0.0f};
    float grass = -1, ice = -1;
    world.getGrassIce(p, &grass, &ice);
    EXPECT_FLOAT_EQ(grass, 1.0f);
    EXPECT_FLOAT_EQ(ice, 0.0f);
    // (0, 50) is grid point (0, 1), which is blue.
    EXPECT_FLOAT_EQ(world.getMaterialWeight(0.0f, 50.0f, KesGroundType::ice), 1.0f);
    // Half way from red (0, 0) to green (1, 0).
    EXPECT_FLOAT_EQ(world.getMaterialWeight(25.0f, 0.0f, KesGroundType::snow), 0.5f);
    EXPECT_FLOAT_EQ(world.getMaterialWeight(25.0f, 0.0f, KesGroundType::grass), 0.5f);
    EXPECT_FLOAT_EQ(world.getSlideFactor(25.0f, 0.0f), 1.2f - 0.5f);
    // Off the grid: the nearest edge, never outside the weights.
    EXPECT_FLOAT_EQ(world.getMaterialWeight(5000.0f, -70.0f, KesGroundType::ice), 1.0f);
}

TEST(MaterialMap, WithoutAMapEveryMaterialQueryIsZero)
{
    ScratchDir scratch;
    KesWorld world;
    buildGrid(world, 3, 3, [](int, int) { return 5.0f; });
    EXPECT_EQ(world.loadMatMap("none.bmp"), 1);
    // This missing-file message has no class prefix, unlike the refusals of damaged files.
    EXPECT_EQ(errLog(), "Error loadMatMap \n\tfile not found: none.bmp\n");
    const float p[3] = {40.0f, 0.0f, 40.0f};
    float grass = -1, ice = -1;
    world.getGrassIce(p, &grass, &ice);
    EXPECT_EQ(grass, 0.0f);
    EXPECT_EQ(ice, 0.0f);
    for (KesGroundType type : {KesGroundType::snow, KesGroundType::grass, KesGroundType::ice})
        EXPECT_EQ(world.getMaterialWeight(p, type), 0.0f);
    // With no weights the slide factor is 0 too.
    EXPECT_EQ(world.getSlideFactor(p), 0.0f);
}

TEST(MaterialMap, RefusesDamagedSmallAndShortPicturesAndCarriesOnWithout)
{
    const std::string header = "Error KesWorld::loadMatMap \n";
    const Bytes good = materialMap(4, 3, Bytes(36, 100));
    Bytes notBmp = good;
    // Byte 0 is no longer 'B'.
    notBmp[0] = 'P';
    Bytes eightBit = bmpIndexed(4, 3, 8, {1, 2, 3}, std::vector<int>(12, 0));
    Bytes shortPixels(good.begin(), good.end() - 1);
    Bytes negative = good;
    // The height is the little-endian 32-bit field at bytes 22 to 25, and all 0xFF reads as -1.
    negative[22] = negative[23] = negative[24] = negative[25] = 0xFF;  // height -1
    Bytes zeroWide = good;
    // Byte 18 is the low byte of the width field, so 4 becomes 0.
    zeroWide[18] = 0;
    struct Case {
        const char* what;
        Bytes file;
        std::string detail;
    };
    // A 3 x 3 picture is narrower than the 4 x 3 grid, and an 8 x 2 picture has too few rows, so
    // width and height are each checked.
    const std::vector<Case> cases = {
        {"not a BMP", notBmp, "\tbmp header damaged or unknown : m.bmp\n"},
        {"8 bit", eightBit, "\tunsopported bit format only 24 bit supported : file pixelsize= 8\n"},
        {"short pixels", shortPixels, "\tbmp pixel data too short : m.bmp\n"},
        {"negative height", negative, "\tbmp size not positive : m.bmp\n"},
        {"zero width", zeroWide, "\tbmp size not positive : m.bmp\n"},
        {"narrower than the grid", materialMap(3, 3, Bytes(27, 9)),
         "\tmaterial map 3 x 3 smaller than the course 4 x 3 : m.bmp\n"},
        {"fewer rows than the grid", materialMap(8, 2, Bytes(48, 9)),
         "\tmaterial map 8 x 2 smaller than the course 4 x 3 : m.bmp\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        KesWorld world;
        buildGrid(world, 4, 3, [](int, int) { return 0.0f; });
        writeBinaryFile("m.bmp", good);
        // Loading a good map first proves that a refusal also drops weights already loaded.
        ASSERT_EQ(world.loadMatMap("m.bmp"), 0);
        writeBinaryFile("m.bmp", c.file);
        EXPECT_EQ(world.loadMatMap("m.bmp"), 1);
        EXPECT_EQ(errLog(), header + c.detail);
        EXPECT_EQ(world.materialWeights, nullptr);
        // After a refusal the queries answer 0, as they do with no map.
        EXPECT_EQ(world.getMaterialWeight(10.0f, 10.0f, KesGroundType::snow), 0.0f);
    }
}

// ---- Trial move and camera clearance ------------------------------------------------

namespace {

// A flat course at height 100, 12 x 10 cells: walls at x = 100 and 450,
// z = 50 and 400.
void buildFlat(KesWorld& world)
{
    buildGrid(world, 12, 10, [](int, int) { return 100.0f; });
}

// Sets the rider's position and direction and returns the rider, so it can be passed straight to
// collideWithTerrain.
KesInstance* riderAt(KesInstance& rider, KesVector position, KesVector direction)
{
    rider.transform.setTranslation(position);
    rider.direction = direction;
    return &rider;
}

}  // namespace

TEST(TerrainMove, AFreeMoveTouchesNothing)
{
    KesWorld world;
    buildFlat(world);
    KesInstance rider;
    // These sentinels show which outputs a free move touches: step and new direction stay as they
    // were, while depth is reset to 0.
    KesVector newDirection(9, 9, 9);
    float step = 3.0f, normal[3] = {7, 7, 7}, depth = 8.0f;
    int finish = 0;
    // The probe is at 120, over ground at 100, moving 3 along z. A return of 1 means no contact.
    EXPECT_EQ(world.collideWithTerrain(riderAt(rider, {200, 120, 200}, {0, 0, 1}), &newDirection, &step, normal,
                                       &depth, &finish),
              1);
    EXPECT_EQ(step, 3.0f);
    EXPECT_EQ(depth, 0.0f);
    EXPECT_EQ(finish, 0);
    EXPECT_EQ(newDirection.x, 9.0f);
}

TEST(TerrainMove, AContactReportsTheUpwardNormalAndSlidesAlongTheGround)
{
    KesWorld world;
    buildFlat(world);
    KesInstance rider;
    // Down and forward into the ground: the probe centre ends 3 above it,
    // 2 deep in the sphere of radius 5.
    KesVector direction(0.0f, -0.6f, 0.8f);
    KesVector newDirection;
    float step = 5.0f, normal[3] = {0, 0, 0}, depth = 0.0f;
    int finish = 0;
    ASSERT_EQ(world.collideWithTerrain(riderAt(rider, {200, 106, 200}, direction), &newDirection, &step, normal,
                                       &depth, &finish),
              0);
    // The sphere was passed first: the normal points from the ground up to it.
    EXPECT_NEAR(normal[0], 0.0f, 1e-5f);
    EXPECT_NEAR(normal[1], 1.0f, 1e-5f);
    EXPECT_NEAR(normal[2], 0.0f, 1e-5f);
    EXPECT_NEAR(depth, 2.0f, 1e-4f);
    // g = -0.6: the step shrinks by |g| * depth.
    EXPECT_NEAR(step, 5.0f - 0.6f * 2.0f, 1e-4f);
    // The new direction is the old one with its part along the normal removed and then rescaled,
    // so (0, -0.6, 0.8) gives (0, 0, 1).
    EXPECT_NEAR(newDirection.length(), 1.0f, 1e-5f);
    EXPECT_NEAR(newDirection.dot(KesVector(normal[0], normal[1], normal[2])), 0.0f, 1e-5f);
    EXPECT_NEAR(newDirection.z, 1.0f, 1e-5f);
    // Moving the probe along the normal by the depth clears the ground.
    KesInstance moved;
    // The end point at y 103 plus a depth of 2 along the normal gives 105, exactly the radius
    // above the ground. The extra 0.01 clears it, and a zero step keeps it in place.
    KesVector p = KesVector(200, 106, 200) + direction * 5.0f + KesVector(normal[0], normal[1], normal[2]) * depth;
    float still = 0.0f;
    EXPECT_EQ(world.collideWithTerrain(riderAt(moved, p + KesVector(0, 0.01f, 0), {0, 0, 1}), &newDirection, &still,
                                       normal, &depth, &finish),
              1);
}

TEST(TerrainMove, AHeadOnPenetrationDeeperThanTheStepTurnsItNegative)
{
    KesWorld world;
    buildFlat(world);
    KesInstance rider;
    KesVector newDirection;
    float step = 1.0f, normal[3], depth;
    int finish = 0;
    // Straight down; the probe centre lands 2 above the ground: 3 deep.
    ASSERT_EQ(world.collideWithTerrain(riderAt(rider, {200, 103, 200}, {0, -1, 0}), &newDirection, &step, normal,
                                       &depth, &finish),
              0);
    EXPECT_NEAR(depth, 3.0f, 1e-4f);
    // Straight down the factor is 1, so the step becomes 1 - 3 = -2.
    EXPECT_NEAR(step, 1.0f - 3.0f, 1e-4f);
}

TEST(TerrainMove, TheFinishFlagRisesBeyondTheLineBeforeTheFarWallAndStays)
{
    KesWorld world;
    buildFlat(world);  // far wall at z = 400: the line is at 395
    KesInstance rider;
    KesVector newDirection;
    float normal[3], depth;
    int finish = 0;
    struct Case {
        float z;
        int expected;
    };
    // z = 395 itself does not count, only points beyond it. Returning to z = 200 afterwards shows
    // this call never lowers the flag, and a zero step keeps the rider where it was placed.
    for (Case c : {Case{394.0f, 0}, Case{395.0f, 0}, Case{395.5f, 1}, Case{200.0f, 1}}) {
        SCOPED_TRACE(c.z);
        float step = 0.0f;
        world.collideWithTerrain(riderAt(rider, {200, 150, c.z}, {0, 0, 1}), &newDirection, &step, normal, &depth,
                                 &finish);
        EXPECT_EQ(finish, c.expected);
    }
}

TEST(TerrainMove, AWorldWithoutTerrainHasNoFinishLine)
{
    // With no rows every position would lie past the line: a course whose
    // height map is missing or refused must never be won.
    ScratchDir scratch;
    std::vector<KesObject*> models;
    KesWorld missing;
    EXPECT_EQ(missing.loadHeightMap("missing.rgb", models), 1);
    KesWorld damaged;
    // An 8 x 8 verbatim map cut short by 10 bytes is refused as truncated.
    Bytes truncated = sgiVerbatim(8, 8, {Bytes(64, 40)});
    truncated.resize(truncated.size() - 10);
    writeBinaryFile("damaged.rgb", truncated);
    EXPECT_EQ(damaged.loadHeightMap("damaged.rgb", models), 1);
    KesWorld empty;
    // For each of the three worlds the move reports no contact, leaves step and finish as they
    // were and zeroes depth, wherever z is.
    for (KesWorld* world : {&missing, &damaged, &empty})
        for (float z : {-200.0f, 0.0f, 90.0f, 1e6f}) {
            SCOPED_TRACE(z);
            KesInstance rider;
            KesVector newDirection;
            float step = 0.5f, normal[3], depth = 7.0f;
            int finish = 0;
            EXPECT_EQ(world->collideWithTerrain(riderAt(rider, {2000, 50, z}, {0, 0, 1}), &newDirection, &step,
                                                normal, &depth, &finish),
                      1);
            EXPECT_EQ(finish, 0);
            EXPECT_EQ(step, 0.5f);
            EXPECT_EQ(depth, 0.0f);
        }
}

TEST(TerrainMove, TheBorderWallsStopTheProbe)
{
    KesWorld world;
    buildFlat(world);
    KesInstance rider;
    KesVector newDirection;
    float step = 2.0f, normal[3], depth;
    int finish = 0;
    // Heading for the left wall at x = 100, 3 units beyond it after the step.
    ASSERT_EQ(world.collideWithTerrain(riderAt(rider, {106, 150, 200}, {-1, 0, 0}), &newDirection, &step, normal,
                                       &depth, &finish),
              0);
    // The centre ends at x = 104, which is 4 from the wall at 100, so the radius-5 probe sinks 1
    // into it. The normal points back into the course along +x.
    EXPECT_NEAR(normal[0], 1.0f, 1e-4f);
    EXPECT_NEAR(depth, 1.0f, 1e-3f);
}

TEST(TerrainClearance, AnEyeTooCloseToTheGroundIsLiftedToTenAboveIt)
{
    KesWorld world;
    // The heights rise 3 per point in x and 2 per point in z, with points 50 apart.
    buildGrid(world, 12, 10, [](int x, int z) { return float(100 + 3 * x + 2 * z); });
    struct Case {
        float x, z, above;
        int hits;
    };
    // (200, 200) is a grid point and (210, 250) lies on a grid line.
    for (Case c : {Case{200, 200, 5, 1}, Case{200, 200, -30, 1}, Case{260, 310, 9.5f, 1}, Case{210, 250, 2, 1},
                   Case{200, 200, 20, 0}, Case{333, 123, 10.5f, 0}}) {
        // The eye is lifted when it is less than 10 above the ground, even from below: 9.5 and -30
        // are lifted, while 10.5 and 20 are not.
        SCOPED_TRACE(c.above);
        const float ground = world.getHeight(c.x, c.z);
        KesCamera camera;
        camera.eye = KesVector(c.x, ground + c.above, c.z);
        EXPECT_EQ(world.keepAboveGround(&camera), c.hits);
        // Only y moves when the eye is lifted.
        EXPECT_NEAR(camera.eye.y, c.hits ? ground + 10.0f : ground + c.above, 1e-3f);
        EXPECT_EQ(camera.eye.x, c.x);

        KesVector point(0, 0, 0);
        KesVector eye(c.x, ground + c.above, c.z);
        // findGroundPoint reports a hit in the same cases, and then gives the ground point under
        // the eye.
        EXPECT_EQ(world.findGroundPoint(eye, &point), c.hits);
        if (c.hits) {
            EXPECT_NEAR(point.y, ground, 1e-3f);
        }
    }
    KesWorld empty;
    KesVector eye(1, 2, 3);
    // A world without terrain never lifts the eye.
    EXPECT_EQ(empty.keepAboveGround(eye), 0);
}

TEST(TerrainClearance, PastTheGridsEdgeTheNearestEdgeKeepsTheEyeUp)
{
    KesWorld world;
    buildGrid(world, 12, 10, [](int x, int z) { return float(100 + 3 * x + 2 * z); });
    struct Case {
        float x, z, y, lifted;
        int hits;
    };
    // Grid 0..550 x 0..450; edge heights 100 at (0, 0), 118 at (0, 450),
    // 133 at (550, 0).
    for (Case c : {Case{-40, 0, 95, 110, 1}, Case{0, -60, 109, 110, 1}, Case{-30, 500, 120, 128, 1},
                   Case{600, 0, 150, 150, 0}, Case{600, -10, 142.9f, 143, 1}}) {
        // (600, 0) has ground 133, so an eye at 150 is 17 above it and untouched. (600, -10) at
        // 142.9 is less than 10 above 133 and rises to 143. (-30, 500) clamps to (0, 450) at 118
        // and rises to 128.
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.z));
        KesVector eye(c.x, c.y, c.z);
        EXPECT_EQ(world.keepAboveGround(eye), c.hits);
        EXPECT_NEAR(eye.y, c.lifted, 1e-3f);
        // Only y changes; x and z stay off the grid.
        EXPECT_EQ(eye.x, c.x);
        EXPECT_EQ(eye.z, c.z);
    }
}

TEST(TerrainClearance, TheNearCallbackKeepsTheLastContactWhileCollecting)
{
    KesWorld world;
    buildFlat(world);
    // The probe of radius 5 at y 103 over ground at 100 is 2 deep.
    dGeomSetPosition(world.probeSphere, 200, 103, 200);
    KesTerrainContact slot;
    // A default slot collects, so the contact is recorded.
    KesWorld::terrainNearCallback(&slot, world.probeSphere, world.terrainGeom);
    EXPECT_NEAR(slot.contact.depth, 2.0, 1e-4);
    EXPECT_NEAR(slot.contact.normal[1], 1.0, 1e-4);

    KesTerrainContact idle;
    // With collecting off, the callback records nothing and depth stays at its default 0.
    idle.collecting = 0;
    KesWorld::terrainNearCallback(&idle, world.probeSphere, world.terrainGeom);
    EXPECT_EQ(idle.contact.depth, 0.0);

    // Through a space: the callback recurses into it.
    dSpaceID space = dSimpleSpaceCreate(nullptr);
    dGeomID sphere = dCreateSphere(space, 5.0);
    // At y 104 this radius-5 sphere is 1 deep.
    dGeomSetPosition(sphere, 200, 104, 200);
    KesTerrainContact spaced;
    // ODE lets a space be passed where a geom is expected; the callback goes into it and finds the
    // sphere.
    KesWorld::terrainNearCallback(&spaced, reinterpret_cast<dGeomID>(space), world.terrainGeom);
    EXPECT_NEAR(spaced.contact.depth, 1.0, 1e-4);
    // The sphere is destroyed before its space.
    dGeomDestroy(sphere);
    dSpaceDestroy(space);
}
