// The generated course with its baked shadows drawn the fast way (one pass,
// the triangles grouped by the units they need) and the reference way (every
// row strip with every unit, the shadows multiplied in a second pass): the
// two pictures are the same but for rounding (needs a display and the data
// set; pictures in test-output).

#include "KesMaterial.h"
#include "KesMaterialBatch.h"
#include "KesObject.h"
#include "KesTexture.h"
#include "KesTextureBatch.h"
#include "CourseFixture.h"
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

std::vector<uint8_t> drawCourse(KesWorld& world, const View& view, bool reference)
{
    world.referencePasses = reference;
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.3333, 1.0, 6000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(view.eye.x, view.eye.y, view.eye.z, view.target.x, view.target.y, view.target.z, 0.0, 1.0, 0.0);
    world.render();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    if (!reference)
        saveFramebufferPng(testOutputDir() + "/terrain-" + view.name + ".png", kWidth, kHeight);
    glDepthFunc(GL_LESS);
    world.referencePasses = false;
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

}  // namespace
