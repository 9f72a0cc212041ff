// The generated course with its baked shadows drawn the fast way (one pass,
// the triangles grouped by the units they need) and the reference way (every
// row strip with every unit, the shadows multiplied in a second pass): the
// two pictures are the same but for rounding (needs a display and the data
// set; pictures in test-output). A tiny course of solid colours checks what
// both ways draw, unit by unit.

#include "KesBufferBinding.h"
#include "KesMaterial.h"
#include "KesMaterialBatch.h"
#include "KesObject.h"
#include "KesTexture.h"
#include "KesTextureBatch.h"
#include "CourseFixture.h"
#include "ImageFixtures.h"
#include "KesWorld.h"
#include "OwnedList.h"
#include "TestSupport.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const int kWidth = 800;
const int kHeight = 600;

struct View {
    const char* name;
    KesVector eye, target;
};

// The terrain as a race frame draws it (depth test, less-or-equal for the
// multiplied shadow pass), the one-pass or the reference way, under the
// projection and view that setUpView loads; the picture read back.
template <class SetUpView>
std::vector<uint8_t> drawTerrain(KesWorld& world, bool reference, int width, int height, SetUpView setUpView)
{
    world.referencePasses = reference;
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    setUpView();
    world.render();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glDepthFunc(GL_LESS);
    world.referencePasses = false;
    return rgb;
}

std::vector<uint8_t> drawCourse(KesWorld& world, const View& view, bool reference)
{
    std::vector<uint8_t> rgb = drawTerrain(world, reference, kWidth, kHeight, [&] {
        gluPerspective(45.0, 1.3333, 1.0, 6000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(view.eye.x, view.eye.y, view.eye.z, view.target.x, view.target.y, view.target.z, 0.0, 1.0, 0.0);
    });
    if (!reference)
        saveFramebufferPng(testOutputDir() + "/terrain-" + view.name + ".png", kWidth, kHeight);
    return rgb;
}

TEST(TerrainDrawing, OnePassOfGroupedTrianglesDrawsTheReferencePicture)
{
    CourseDirectory directory;
    ensureGlContext();
    while (glGetError() != GL_NO_ERROR) {
    }
    setTextureFilterLinear();
    enableMipmaps();
    GameLists lists;
    lists.world = std::make_unique<KesWorld>("data/maps/twin_paths.rgb", &lists.textures, lists.textureBatches,
                                             lists.materialBatches, lists.materials, lists.models);
    KesWorld& world = *lists.world;
    ASSERT_EQ(world.columns, 80);
    KesVector light(0.0f, 1.0f, -1.0f);
    light.normalize();
    world.createTerrainShadowTexture(lists.models, &light);
    ASSERT_NE(world.shadowTexture, 0u);
    if (!world.shadowsInTerrainPass())
        GTEST_SKIP() << "fewer than five texture units: the terrain keeps its second pass";

    const KesVector start(world.startPosition[0], world.startPosition[1], world.startPosition[2]);
    const float midX = (world.columns - 1) * world.cellSizeX * 0.5f;
    const float midZ = (world.rows - 1) * world.cellSizeZ * 0.5f;
    const View views[] = {
        {"from-the-start", start + KesVector(0.0f, 60.0f, -120.0f), start + KesVector(0.0f, -40.0f, 400.0f)},
        {"down-the-course", start + KesVector(-300.0f, 250.0f, 600.0f), start + KesVector(-200.0f, -100.0f, 1600.0f)},
        {"from-above", KesVector(midX, 4300.0f, midZ), KesVector(midX, 0.0f, midZ + 10.0f)},
    };
    for (const View& view : views) {
        const std::vector<uint8_t> fast = drawCourse(world, view, false);
        const std::vector<uint8_t> reference = drawCourse(world, view, true);
        size_t drawn = 0, differing = 0;
        int largest = 0;
        for (size_t i = 0; i < fast.size(); i += 3) {
            drawn += reference[i] + reference[i + 1] + reference[i + 2] > 0;
            int pixel = 0;
            for (size_t c = 0; c < 3; ++c)
                pixel = std::max(pixel, std::abs(int(fast[i + c]) - int(reference[i + c])));
            differing += pixel > 0;
            largest = std::max(largest, pixel);
        }
        // Multiplying the shadows in the pass instead of in the frame buffer
        // rounds once instead of twice: one step at most, on few pixels.
        EXPECT_GT(drawn, fast.size() / 3 / 4) << view.name;
        EXPECT_LE(largest, 1) << view.name;
        EXPECT_LT(differing, drawn / 20) << view.name;
    }
}

// ---- Colours of a tiny course -------------------------------------------------

// Snow, grass and ice as solid pictures, the light map a known grey, one
// baked shadow texel: each unit's setting shows in the colour at a grid point.
const uint8_t kSnow[3] = {240, 120, 60};
const uint8_t kGrass[3] = {60, 240, 120};
const uint8_t kIce[3] = {120, 60, 240};
const int kLightGrey = 160;
const int kShadowGrey = 178;  // 0.7 of white, as the bake paints shadow

Bytes solidTga(const uint8_t rgb[3])
{
    Bytes file = tgaHeader(2, 4, 4, 24);
    for (int i = 0; i < 16; ++i)
        file.insert(file.end(), {rgb[2], rgb[1], rgb[0]});
    return file;
}

// A flat 4 x 4 course: red (snow) everywhere but a green point (2, 1) and a
// blue point (1, 2); the shadow texel lies on the snow point (2, 2).
void writeTinyCourse(KesVector light)
{
    namespace fs = std::filesystem;
    fs::create_directories("data/textures");
    fs::create_directories("data/maps");
    writeBinaryFile("data/textures/snow4.tga", solidTga(kSnow));
    writeBinaryFile("data/textures/grass11.tga", solidTga(kGrass));
    writeBinaryFile("data/textures/ice8.tga", solidTga(kIce));
    writeBinaryFile("data/maps/tiny.rgb", sgiVerbatim(4, 4, {Bytes(16, 50)}));
    Bytes paint;
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x) {
            const bool green = x == 2 && z == 1, blue = x == 1 && z == 2;
            paint.insert(paint.end(), {uint8_t(green || blue ? 0 : 255), uint8_t(green ? 255 : 0),
                                       uint8_t(blue ? 255 : 0)});
        }
    writeBinaryFile("data/maps/twin_paths_conv.bmp", bmp24(4, 4, paint));
    int width = 0, height = 0;
    const int texelsPerCell = KesWorld::lightMapSize(8, 4, 4, width, height);
    const std::string cache = KesWorld::lightMapCacheName("data/maps/tiny.rgb", texelsPerCell, 4, 8, light);
    writeBinaryFile(cache, bmp24(width, height, Bytes(size_t(width) * height * 3, uint8_t(kLightGrey)), true));
}

// The baked shadows: a 4 x 4 texture, texel (x, z) at grid point (x, z),
// drawn nearest so one texel darkens the half cell around its point.
void bakeOneShadowTexel(KesWorld& world)
{
    unsigned char texels[16];
    std::fill(texels, texels + 16, 255);
    texels[2 + 2 * 4] = kShadowGrey;
    glGenTextures(1, &world.shadowTexture);
    glBindTexture(GL_TEXTURE_2D, world.shadowTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8, 4, 4, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels);
    std::vector<float> coords;
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 4; ++x)
            for (int dz = 0; dz < 2; ++dz)
                coords.insert(coords.end(), {(float(x) + 0.5f) / 4.0f, (float(z + dz) + 0.5f) / 4.0f});
    world.shadowTexCoordBuffer = uploadStaticArray(coords.data(), coords.size());
}

// Straight down on the course, 2 pixels a unit, x to the right and z down
// the picture: grid point (x, z) lands on pixel (100 x, 300 - 100 z).
std::vector<uint8_t> drawFromAbove(KesWorld& world, bool reference)
{
    std::vector<uint8_t> rgb = drawTerrain(world, reference, 300, 300, [] {
        glOrtho(-75.0, 75.0, -75.0, 75.0, 1.0, 1000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(75.0, 500.0, 75.0, 75.0, 0.0, 75.0, 0.0, 0.0, -1.0);
    });
    saveFramebufferPng(testOutputDir() + "/terrain-tiny-" + (reference ? "reference" : "one-pass") + ".png", 300,
                       300);
    return rgb;
}

}  // namespace

TEST(TerrainDrawing, EachUnitAddsItsColourOnATinyCourse)
{
    ScratchDir scratch;
    ensureGlContext();
    while (glGetError() != GL_NO_ERROR) {
    }
    KesVector light(0.0f, 1.0f, 1.0f);
    light.normalize();
    writeTinyCourse(light);
    GameLists lists;
    lists.makeWorld("data/maps/tiny.rgb");
    KesWorld& world = *lists.world;
    ASSERT_EQ(world.columns, 4);
    ASSERT_NE(world.blendColourBuffer, 0u);
    bakeOneShadowTexel(world);

    // snow x light, grass x light, ice x light, snow x light x shadow.
    const float lit = kLightGrey / 255.0f, shade = kShadowGrey / 255.0f;
    struct Point {
        const char* what;
        int x, z;
        const uint8_t* colour;
        float factor;
    };
    const Point points[] = {
        {"snow", 1, 1, kSnow, lit},
        {"grass", 2, 1, kGrass, lit},
        {"ice", 1, 2, kIce, lit},
        {"snow in shadow", 2, 2, kSnow, lit * shade},
    };
    const bool fiveUnits = [&] {
        world.referencePasses = false;
        return world.shadowsInTerrainPass();
    }();
    for (bool reference : {false, true}) {
        if (!reference && !fiveUnits)
            continue;  // fewer than five units: only the plain passes exist
        SCOPED_TRACE(reference ? "reference passes" : "one pass of five units");
        const std::vector<uint8_t> rgb = drawFromAbove(world, reference);
        for (const Point& point : points) {
            SCOPED_TRACE(point.what);
            // About a unit (2 pixels) into the cells around the point: its
            // own colour weighs at least 0.95 there.
            for (int dx : {-2, 2})
                for (int dy : {-2, 2}) {
                    const int px = 100 * point.x + dx, py = 300 - 100 * point.z + dy;
                    const uint8_t* got = &rgb[(size_t(py) * 300 + size_t(px)) * 3];
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(got[c], point.colour[c] * point.factor, 8.0) << "channel " << c << " at " << px
                                                                                 << ", " << py;
                }
        }
    }
}
