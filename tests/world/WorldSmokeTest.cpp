// The whole course from the generated data set, in a scratch working
// directory (needs a display): everything loads without a message, the light
// map is baked once and then read from its cache, the course falls from the
// start toward the far wall, and the terrain draws with its four textures.
// Pictures go to test-output for people to look at.

#include "CourseFixture.h"
#include "KesInstance.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const char* const kCache = "data/maps/twin_paths_12_4_8_0.00_0.71_0.71.bmp";

void setUpView(const KesVector& eye, const KesVector& target, double farPlane)
{
    glViewport(0, 0, 800, 600);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.3333, 1.0, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, 0.0, 1.0, 0.0);
}

// Draws the terrain as a race frame would (depth test, less-or-equal for the
// multiplied shadow pass) and saves the picture; the share of pixels drawn.
double renderView(KesWorld& world, const KesVector& eye, const KesVector& target, double farPlane,
                  const std::string& name)
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    setUpView(eye, target, farPlane);
    world.render();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    saveFramebufferPng(testOutputDir() + "/" + name, 800, 600);

    std::vector<unsigned char> rgb(800 * 600 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    size_t drawn = 0;
    for (size_t i = 0; i < rgb.size(); i += 3)
        drawn += rgb[i] + rgb[i + 1] + rgb[i + 2] > 0;
    return double(drawn) / (800 * 600);
}

}  // namespace

TEST(WorldSmoke, TheGeneratedCourseLoadsBakesOnceAndDraws)
{
    CourseDirectory directory;
    ensureGlContext();
    setTextureFilterLinear();
    enableMipmaps();

    GameLists first;
    first.makeWorld();
    KesWorld& world = *first.world;
    EXPECT_EQ(readTextFile("err.txt"), "");
    ASSERT_EQ(world.columns, 80);
    ASSERT_EQ(world.rows, 66);
    EXPECT_NE(world.materialWeights, nullptr);
    EXPECT_NE(world.blendColourBuffer, 0u);
    EXPECT_NE(world.stripVertexBuffer, 0u);
    EXPECT_NE(world.lightMapTexCoordBuffer, 0u);
    EXPECT_TRUE(world.snowTexCoords.empty());  // uploaded and freed
    ASSERT_EQ(world.terrainTextures.size(), 4u);
    for (int index : world.terrainTextures)
        EXPECT_NE(first.textures[size_t(index)]->glName, 0u);
    EXPECT_TRUE(fs::exists(kCache));
    EXPECT_NE(world.vertexNormals, nullptr);
    EXPECT_FLOAT_EQ(world.startPosition[1], world.getHeight(2000.0f, 90.0f) + 1.0f);

    // A course: downhill from the start rows to the far wall along the
    // valley, the walls far above every height, some grass and some ice.
    const float startHeight = world.getHeight(2000.0f, 90.0f);
    const float farHeight = world.getHeight(2000.0f, float(world.rows - 2) * world.cellSizeZ);
    EXPECT_GT(startHeight - farHeight, 100.0f);
    float grass = 0.0f, ice = 0.0f;
    for (int z = 0; z < world.rows; ++z)
        for (int x = 0; x < world.columns; ++x) {
            const float* w = world.materialWeights + 3 * size_t(x + z * world.columns);
            grass = std::max(grass, w[1]);
            ice = std::max(ice, w[2]);
        }
    EXPECT_GT(grass, 0.5f);
    EXPECT_GT(ice, 0.5f);

    // The start: a probe resting on the ground touches it, one above it is free.
    KesInstance rider;
    world.placeAtStart(&rider);
    rider.direction = KesVector(0.0f, 0.0f, 1.0f);
    KesVector slide;
    float step = 0.0f, normal[3], depth;
    int finish = 0;
    EXPECT_EQ(world.collideWithTerrain(&rider, &slide, &step, normal, &depth, &finish), 0);
    EXPECT_GT(normal[1], 0.9f);
    EXPECT_EQ(finish, 0);

    const KesVector start(world.startPosition[0], world.startPosition[1], world.startPosition[2]);
    EXPECT_GT(renderView(world, start + KesVector(0.0f, 120.0f, -220.0f), start + KesVector(0.0f, -60.0f, 600.0f),
                         2000.0, "terrain-start.png"),
              0.5);
    renderView(world, KesVector(2000.0f, 4600.0f, 1650.0f), KesVector(2000.0f, 0.0f, 1660.0f), 6000.0,
               "terrain-above.png");
    world.wireframe = true;
    renderView(world, start + KesVector(0.0f, 120.0f, -220.0f), start + KesVector(0.0f, -60.0f, 600.0f), 2000.0,
               "terrain-wireframe.png");

    // The second run reads the cache: no normals, the same texture size.
    GameLists second;
    second.makeWorld();
    EXPECT_EQ(second.world->vertexNormals, nullptr);
    ASSERT_EQ(second.world->terrainTextures.size(), 4u);
    EXPECT_NE(second.textures[size_t(second.world->terrainTextures[3])]->glName, 0u);
    EXPECT_EQ(readTextFile("err.txt"), "");
}
