// The baked terrain shadow read back from a real (virtual) window: a placed
// box darkens exactly its footprint flattened along the light, a course
// whose size does not divide into the tiles keeps every tile inside the
// texture, a window too small for a tile bakes nothing and says so, and the
// generated course's scenery shades its terrain (pictures in test-output).

#include "ByteReader.h"
#include "KesDisplay.h"
#include "KesMaterial.h"
#include "KesMaterialBatch.h"
#include "KesObject.h"
#include "KesPlacedObject.h"
#include "KesTexture.h"
#include "KesTextureBatch.h"
#include "CourseFixture.h"
#include "KesWorld.h"
#include "OwnedList.h"
#include "Platform.h"
#include "ShadowFixtures.h"
#include "TestSupport.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

KesVector gameLight()
{
    KesVector light(0.0f, 1.0f, -1.0f);
    light.normalize();
    return light;
}

// The state the window start-up leaves for every frame.
void setStartUpState()
{
    ensureGlContext();
    glViewport(0, 0, 800, 600);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glAlphaFunc(GL_EQUAL, 0.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.3333, 1.0, 2000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    while (glGetError() != GL_NO_ERROR) {
    }
}

// A flat course of that many grid points (cells of 50 x 50).
std::unique_ptr<KesWorld> flatCourse(int columns, int rows)
{
    auto world = std::make_unique<KesWorld>();
    const std::vector<float> heights(size_t(columns) * size_t(rows), 0.0f);
    EXPECT_EQ(world->buildTerrain(heights.data(), columns, rows), 0);
    return world;
}

// A box model from (0, 0, 0) to size, drawn from a vertex buffer.
struct BoxModel {
    KesObject model;
    std::vector<std::unique_ptr<KesPlacedObject>> copies;
    explicit BoxModel(std::array<float, 3> size)
    {
        addShadowMesh(model, boxVertices({0, 0, 0}, size), boxFaces());
        uploadShadowModel(model);
        model.setCenter(KesVector(0, 0, 0));
    }
    // A copy standing on ground of height `ground` at (x, z).
    void place(float x, float ground, float z)
    {
        copies.push_back(std::make_unique<KesPlacedObject>());
        copies.back()->transform.setTranslation(x, ground, z);
        copies.back()->baseHeight = ground;
        model.placedObjects.push_back(copies.back().get());
    }
    ~BoxModel()
    {
        model.placedObjects.clear();
        releaseShadowModel(model);
    }
};

// The texture as RGB rows, bottom row first.
struct TexturePicture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    int red(int x, int y) const { return rgb[(size_t(y) * width + size_t(x)) * 3]; }
    bool grey(int x, int y) const { return red(x, y) >= 177 && red(x, y) <= 180; }
    bool white(int x, int y) const { return red(x, y) == 255; }
};

TexturePicture readTexture(GLuint texture)
{
    TexturePicture picture;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &picture.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &picture.height);
    picture.rgb.resize(size_t(picture.width) * size_t(picture.height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
    return picture;
}

std::vector<unsigned char> redTexels(GLuint texture)
{
    const TexturePicture picture = readTexture(texture);
    std::vector<unsigned char> red(picture.rgb.size() / 3);
    for (size_t i = 0; i < red.size(); ++i)
        red[i] = picture.rgb[3 * i];
    return red;
}

struct TexelCounts {
    size_t grey = 0, white = 0, other = 0;
};

TexelCounts countTexels(const TexturePicture& picture)
{
    TexelCounts counts;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            if (picture.grey(x, y))
                ++counts.grey;
            else if (picture.white(x, y))
                ++counts.white;
            else
                ++counts.other;
        }
    return counts;
}

// Where a world point on the ground (y = 0 after flattening) lands in the
// texture, through the tile layout the bake used.
void texelOf(const KesWorld& world, float x, float z, int& texelX, int& texelY)
{
    const KesWorld::ShadowTileLayout layout = KesWorld::shadowTileLayout(world.columns, world.rows, 25, 16384);
    texelX = int(x / (layout.step * world.cellSizeX) * KesWorld::kShadowTileSize);
    texelY = int(z / (layout.step * world.cellSizeZ) * KesWorld::kShadowTileSize);
}

}  // namespace

TEST(TerrainShadowBake, PlacedBoxDarkensItsFootprintFlattenedAlongTheLight)
{
    setStartUpState();
    std::unique_ptr<KesWorld> world = flatCourse(64, 64);
    // 100 units on each side, standing on ground 40 high (lowered back to 0
    // for the bake) in the second row and column of tiles.
    BoxModel box({100, 100, 100});
    box.place(1000.0f, 40.0f, 900.0f);
    std::vector<KesObject*> models{&box.model};
    KesVector light = gameLight();
    world->createTerrainShadowTexture(models, &light);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_NE(world->shadowTexture, 0u);

    const TexturePicture picture = readTexture(world->shadowTexture);
    ASSERT_EQ(picture.width, 2048);
    ASSERT_EQ(picture.height, 2048);
    // The light falls towards +z, so the box's top lands 100 further on:
    // x 1000..1100, z 900..1100 on the ground.
    struct Probe {
        float x, z;
        bool shadowed;
    };
    for (const Probe& p : {Probe{1050, 950, true}, Probe{1050, 1070, true}, Probe{1010, 910, true},
                           Probe{1090, 1090, true}, Probe{1050, 880, false}, Probe{1050, 1120, false},
                           Probe{980, 1000, false}, Probe{1120, 1000, false}, Probe{0, 0, false},
                           Probe{3100, 3100, false}}) {
        int tx, ty;
        texelOf(*world, p.x, p.z, tx, ty);
        SCOPED_TRACE(testing::Message() << "ground " << p.x << "," << p.z << " texel " << tx << "," << ty);
        EXPECT_EQ(picture.grey(tx, ty), p.shadowed) << picture.red(tx, ty);
        EXPECT_EQ(picture.white(tx, ty), !p.shadowed) << picture.red(tx, ty);
    }
    // Nothing else: the footprint is 100 x 200 units at 0.64 texels a unit.
    const TexelCounts counts = countTexels(picture);
    EXPECT_EQ(counts.other, 0u);
    EXPECT_NEAR(double(counts.grey), 64.0 * 128.0, 400.0);

    // One texture coordinate pair per strip vertex.
    GLint bytes = 0;
    ASSERT_NE(world->shadowTexCoordBuffer, 0u);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, world->shadowTexCoordBuffer);
    glGetBufferParameterivARB(GL_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &bytes);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    EXPECT_EQ(bytes, 64 * 4 * 63 * 4);
}

TEST(TerrainShadowBake, LeavesTheFrameStateAsTheRaceExpectsIt)
{
    setStartUpState();
    std::unique_ptr<KesWorld> world = flatCourse(40, 40);
    BoxModel box({50, 50, 50});
    box.place(500.0f, 0.0f, 500.0f);
    std::vector<KesObject*> models{&box.model};
    KesVector light = gameLight();
    world->createTerrainShadowTexture(models, &light);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], gWindowWidth);
    EXPECT_EQ(viewport[3], gWindowHeight);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 0.0f);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);

    GLfloat projection[16], expected[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(45.0, 1.3333, 1.0, 2000.0);
    glGetFloatv(GL_PROJECTION_MATRIX, expected);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    const KesMatrix flatten = KesWorld::shadowFlatteningMatrix(light);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(projection[i], expected[i]) << i;
        EXPECT_FLOAT_EQ(modelview[i], flatten.m[i]) << i;
    }
    glLoadIdentity();
}

TEST(TerrainShadowBake, ModelsWithoutCopiesOrBuffersLeaveTheTextureWhite)
{
    setStartUpState();
    std::unique_ptr<KesWorld> world = flatCourse(30, 30);
    BoxModel unplaced({100, 100, 100});
    // A model that failed to load: copies placed, but no buffers to draw.
    KesObject empty;
    KesPlacedObject copy;
    empty.placedObjects.push_back(&copy);
    std::vector<KesObject*> models{&unplaced.model, &empty, nullptr};
    KesVector light = gameLight();
    world->createTerrainShadowTexture(models, &light);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_NE(world->shadowTexture, 0u);
    const TexturePicture picture = readTexture(world->shadowTexture);
    EXPECT_EQ(picture.width, 1024);
    const TexelCounts counts = countTexels(picture);
    EXPECT_EQ(counts.white, size_t(picture.width) * size_t(picture.height));
    empty.placedObjects.clear();
}

// 90 columns do not divide into 4 tiles, and 70 rows would reach past the
// tiles: every tile still lands inside the texture, and a box in the far
// corner shows where that corner's texture coordinates point.
TEST(TerrainShadowBake, CourseThatDoesNotDivideIntoTilesKeepsEveryTileInside)
{
    setStartUpState();
    std::unique_ptr<KesWorld> world = flatCourse(90, 70);
    BoxModel box({100, 50, 50});
    box.place(4300.0f, 0.0f, 3200.0f);  // grid 86..88, 64..65, shadow to z 3300
    std::vector<KesObject*> models{&box.model};
    KesVector light = gameLight();
    world->createTerrainShadowTexture(models, &light);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_NE(world->shadowTexture, 0u);
    const TexturePicture picture = readTexture(world->shadowTexture);
    ASSERT_EQ(picture.width, 2048);
    ASSERT_EQ(picture.height, 2048);

    // Grid point (87, 65), the middle of the footprint, through the very
    // coordinates the terrain draws with.
    const KesWorld::ShadowTileLayout layout = KesWorld::shadowTileLayout(90, 70, 25, 16384);
    const std::vector<float> uv = KesWorld::shadowTexCoords(layout, 90, 70);
    const float* st = &uv[(size_t(65) * 90 + 87) * 4];
    const int tx = int(st[0] * picture.width), ty = int(st[1] * picture.height);
    EXPECT_TRUE(picture.grey(tx, ty)) << tx << "," << ty << ": " << picture.red(tx, ty);
    // A few cells away it is white again.
    const float* away = &uv[(size_t(60) * 90 + 80) * 4];
    EXPECT_TRUE(picture.white(int(away[0] * picture.width), int(away[1] * picture.height)));
    EXPECT_EQ(countTexels(picture).other, 0u);
}

TEST(TerrainShadowBake, WithoutRoomForATileNothingIsBakedAndErrTxtSaysWhy)
{
    setStartUpState();
    struct Case {
        const char* name;
        int width, height;
        KesVector light;
        const char* detail;
    };
    const Case cases[] = {
        {"too narrow", 511, 600, gameLight(), "\twindow 511x600 is smaller than 512x512: no baked shadows\n"},
        {"too low", 800, 400, gameLight(), "\twindow 800x400 is smaller than 512x512: no baked shadows\n"},
        {"level light", 800, 600, KesVector(1, 0, 0), "\tthe light never reaches the ground: no baked shadows\n"},
    };
    const int savedWidth = gWindowWidth, savedHeight = gWindowHeight;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch;
        std::unique_ptr<KesWorld> world = flatCourse(30, 30);
        BoxModel box({100, 100, 100});
        box.place(300.0f, 0.0f, 300.0f);
        std::vector<KesObject*> models{&box.model};
        gWindowWidth = c.width;
        gWindowHeight = c.height;
        KesVector light = c.light;
        world->createTerrainShadowTexture(models, &light);
        gWindowWidth = savedWidth;
        gWindowHeight = savedHeight;
        // The terrain's shadow pass then multiplies by plain white.
        EXPECT_EQ(world->shadowTexture, 0u);
        EXPECT_EQ(world->shadowTexCoordBuffer, 0u);
        EXPECT_EQ(readTextFile("err.txt"), std::string("Error KesWorld::createTerrainShadowTexture \n") + c.detail);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

namespace {

// The terrain seen from above as the race draws it, with the shadow pass.
void drawCourseFromAbove(KesWorld& world, const std::string& name)
{
    glViewport(0, 0, 800, 600);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.3333, 1.0, 6000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float midX = (world.columns - 1) * world.cellSizeX * 0.5f;
    const float midZ = (world.rows - 1) * world.cellSizeZ * 0.5f;
    gluLookAt(midX, 4300.0, midZ, midX, 0.0, midZ + 10.0, 0.0, 1.0, 0.0);
    world.render();
    glDepthFunc(GL_LESS);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    saveFramebufferPng(testOutputDir() + "/" + name, 800, 600);
}

}  // namespace

TEST(TerrainShadowBake, GeneratedCourseGetsTheShadowsOfItsScenery)
{
    CourseDirectory directory;
    setStartUpState();
    setTextureFilterLinear();
    enableMipmaps();
    GameLists lists;
    lists.world = std::make_unique<KesWorld>("data/maps/twin_paths.rgb", &lists.textures, lists.textureBatches,
                                             lists.materialBatches, lists.materials, lists.models);
    KesWorld& world = *lists.world;
    ASSERT_EQ(world.columns, 80);
    ASSERT_EQ(world.rows, 66);
    drawCourseFromAbove(world, "terrain-shadow-unbaked.png");

    KesVector light = gameLight();
    const int64_t start = microTime();
    world.createTerrainShadowTexture(lists.models, &light);
    glFinish();
    const double milliseconds = double(microTime() - start) / 1000.0;
    std::printf("baking the default course's shadows took %.1f ms\n", milliseconds);
    RecordProperty("bake_ms", std::to_string(int(milliseconds)));
    EXPECT_EQ(readTextFile("err.txt"), "");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_NE(world.shadowTexture, 0u);

    const TexturePicture picture = readTexture(world.shadowTexture);
    EXPECT_EQ(picture.width, 2048);
    EXPECT_EQ(picture.height, 2048);
    const TexelCounts counts = countTexels(picture);
    EXPECT_GT(counts.grey, 1000u);
    EXPECT_GT(counts.white, counts.grey);
    // The texture itself, top row first (far end of the course at the top).
    std::vector<uint8_t> topDown(picture.rgb.size());
    const size_t rowBytes = size_t(picture.width) * 3;
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(&picture.rgb[size_t(picture.height - 1 - y) * rowBytes], rowBytes, &topDown[size_t(y) * rowBytes]);
    writePng(testOutputDir() + "/terrain-shadow-texture.png", picture.width, picture.height, topDown);

    // Every placed copy shades the ground at its own foot, found through the
    // texture coordinates the terrain is drawn with.
    const KesWorld::ShadowTileLayout layout = KesWorld::shadowTileLayout(80, 66, 25, 16384);
    const std::vector<float> uv = KesWorld::shadowTexCoords(layout, 80, 66);
    size_t copies = 0, shadedFeet = 0;
    for (KesObject* model : lists.models)
        for (const KesPlacedObject* copy : model->placedObjects) {
            ++copies;
            const KesVector at = copy->transform.getTranslation();
            const float gridX = at.x / world.cellSizeX, gridZ = at.z / world.cellSizeZ;
            const int x = std::clamp(int(gridX), 0, 78), z = std::clamp(int(gridZ), 0, 64);
            const float* here = &uv[(size_t(z) * 80 + size_t(x)) * 4];
            const float* right = here + 4;
            const float s = here[0] + (gridX - float(x)) * (right[0] - here[0]);
            const float t = here[1] + (gridZ - float(z)) * (here[3] - here[1]);
            const int tx = int(s * float(picture.width)), ty = int(t * float(picture.height));
            int darkest = 255;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    darkest = std::min(darkest, picture.red(std::clamp(tx + dx, 0, picture.width - 1),
                                                            std::clamp(ty + dy, 0, picture.height - 1)));
            shadedFeet += darkest <= 180;
        }
    EXPECT_GT(copies, 0u);
    EXPECT_EQ(shadedFeet, copies);

    drawCourseFromAbove(world, "terrain-shadow-baked.png");
}

// The bake kept on disk: a launch with the cache gets exactly the texels a
// fresh bake makes, and a cache that is missing, stale, cut short or
// damaged is baked again and rewritten, a damaged one with a line in
// "err.txt". Writes killed half way leave no temporary file for good.
TEST(TerrainShadowBake, CacheGivesTheFreshBakeAndDamagedCachesAreBakedAgain)
{
    CourseDirectory directory;
    setStartUpState();
    GameLists lists;
    lists.makeWorld();
    KesWorld& world = *lists.world;
    KesVector light = gameLight();
    world.createTerrainShadowTexture(lists.models, &light);
    // The cache's texture keeps one channel (as the race keeps the fresh
    // one), so the red channels are compared.
    const std::vector<unsigned char> fresh = redTexels(world.shadowTexture);
    ASSERT_EQ(fresh.size(), 2048u * 2048u);

    const KesWorld::ShadowTileLayout layout = KesWorld::shadowTileLayout(80, 66, 25, 16384);
    const std::string cache = KesWorld::terrainShadowCacheName(kCourseMap, layout, light);
    EXPECT_EQ(cache.rfind("data/maps/twin_paths_shadows_4_4_20_", 0), 0u) << cache;
    world.createTerrainShadowTexture(lists.models, &light, kCourseMap);  // bakes and writes the cache
    std::vector<uint8_t> written;
    ASSERT_TRUE(readWholeFile(cache.c_str(), written));
    EXPECT_LT(written.size(), fresh.size() / 20);  // mostly white: a few long runs

    auto damaged = [&written](size_t at, uint8_t value) {
        std::vector<uint8_t> bytes = written;
        bytes[at] ^= value;
        return bytes;
    };
    std::vector<uint8_t> withMoreAfter = written;
    withMoreAfter.resize(written.size() + 65536, 0xff);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        bool reported;
    };
    const Case cases[] = {
        {"whole cache", written, false},
        {"no cache", {}, false},
        {"empty", std::vector<uint8_t>(), true},
        {"cut in half", std::vector<uint8_t>(written.begin(), written.begin() + std::ptrdiff_t(written.size() / 2)),
         true},
        {"garbage", std::vector<uint8_t>(written.size(), 0xa5), true},
        {"a texel changed", damaged(28, 0x40), true},
        {"other size", damaged(9, 0x01), true},
        {"more after the runs", withMoreAfter, true},
        {"more runs than texels", damaged(27, 0x80), true},
        {"baked from other files", damaged(16, 0x01), false},
        {"written by an older game", damaged(7, '2' ^ '1'), false},
    };
    // A write killed half way, by a process that is gone.
    writeTextFile(cache + ".2147483000.tmp", "half a cache");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(cache);
        if (std::string(c.name) != "no cache") {
            FILE* file = std::fopen(cache.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            if (!c.file.empty())
                std::fwrite(c.file.data(), 1, c.file.size(), file);
            std::fclose(file);
        }
        std::filesystem::remove("err.txt");
        world.createTerrainShadowTexture(lists.models, &light, kCourseMap);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_TRUE(redTexels(world.shadowTexture) == fresh);
        EXPECT_EQ(readTextFile("err.txt"), c.reported ? "Error KesWorld::loadTerrainShadowCache \n\tdamaged cache " +
                                                            cache + ": baked again\n"
                                                      : std::string());
        std::vector<uint8_t> rewritten;
        EXPECT_TRUE(readWholeFile(cache.c_str(), rewritten));
        EXPECT_TRUE(rewritten == written);
    }
    // Only the cache itself is left beside the maps (no temporary files).
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("data/maps"))
        ++files;
    EXPECT_EQ(files, 4u + 2u);  // the four maps, the light map and the shadows
}

// A course maker's edit: one tree moved in the object map. The cache baked
// for the course as it was no longer fits, so the shadows are baked again
// and follow the tree; the course as shipped loads from its cache.
TEST(TerrainShadowBake, EditedCourseIsBakedAgainAndTheShippedOneLoadsFromItsCache)
{
    CourseDirectory directory;
    setStartUpState();
    KesVector light = gameLight();
    auto launch = [&light](GameLists& lists) {
        lists.makeWorld();
        lists.world->createTerrainShadowTexture(lists.models, &light, kCourseMap);
        return redTexels(lists.world->shadowTexture);
    };
    const KesWorld::ShadowTileLayout layout = KesWorld::shadowTileLayout(80, 66, 25, 16384);
    const std::string cache = KesWorld::terrainShadowCacheName(kCourseMap, layout, light);

    GameLists first;
    const std::vector<unsigned char> shipped = launch(first);
    const std::vector<std::string> sources = KesWorld::terrainShadowSources(kCourseMap, first.models);
    for (const char* source : {"data/maps/twin_paths.rgb", "data/maps/twin_paths.txt", "data/maps/twin_paths.bmp",
                               "data/models/tree.3DS", "data/models/tree.mat", "data/textures/leaves_mask.bmp",
                               "data/models/saeule.3DS", "data/models/root_1.3DS", "data/models/mushrooms_1.3DS"})
        EXPECT_NE(std::find(sources.begin(), sources.end(), source), sources.end()) << source;
    const ino_t written = inodeOf(cache);
    ASSERT_NE(written, ino_t(0));
    {
        GameLists second;
        EXPECT_TRUE(launch(second) == shipped);
        EXPECT_EQ(inodeOf(cache), written);  // read, not baked and written again
    }

    // The first tree's transform line, moved 400 units along x.
    std::string objectMap = readTextFile("data/maps/twin_paths.txt");
    const std::string line = "\n1 0.102 -90.000 155.000 0 0 48.450 0\n";
    const size_t at = objectMap.find(line);
    ASSERT_NE(at, std::string::npos);
    objectMap.replace(at, line.size(), "\n1 0.102 -90.000 155.000 0 400 48.450 0\n");
    writeTextFile("data/maps/twin_paths.txt", objectMap);

    GameLists edited;
    const std::vector<unsigned char> moved = launch(edited);
    EXPECT_NE(inodeOf(cache), written);
    EXPECT_FALSE(moved == shipped);
    // Exactly what a bake of the edited course makes.
    edited.world->createTerrainShadowTexture(edited.models, &light);
    EXPECT_TRUE(redTexels(edited.world->shadowTexture) == moved);
    EXPECT_EQ(readTextFile("err.txt"), "");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
