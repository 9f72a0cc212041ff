// The beers' shadow buffer and its drawing (needs a display): the upload in
// packing order, an empty buffer, the shadows of collected beers left out,
// the GL state put back; and the generated course with its beers and their
// shadows on the snow, saved as a picture.

#include "KesActionObject.h"
#include "KesBufferBinding.h"
#include "KesManageActionObject.h"
#include "KesObject.h"
#include "KesPlacedObject.h"
#include "KesImage.h"
#include "KesTexture.h"
#include "KesWorld.h"
#include "ModelGallery.h"
#include "TestSupport.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The probe positions below are fractions of these sizes.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// A still texture of one grey.
std::unique_ptr<KesTexture> greyTexture(unsigned char grey)
{
    // A 4 × 4 RGB image is 48 bytes, all set to the one value.
    KesImage image;
    image.allocate(4, 4, GL_RGB, GL_RGB);
    std::memset(image.pixels, grey, 4 * 4 * 3);
    return std::make_unique<KesTexture>(image);
}

class BeerShadowDrawing : public ::testing::Test {
protected:
    // Runs before every test, so a context exists and the viewport is set even if an earlier test
    // changed it.
    void SetUp() override
    {
        ensureGlContext();
        glViewport(0, 0, kWidth, kHeight);
    }

    // A flat square shadow of two triangles over x0..x1, z0..z1 at height 0.
    static void addSquareShadow(KesManageActionObject& beers, KesObject& model, float x0, float x1, float z0, float z1)
    {
        // The beer hangs 10 above the centre of its square. Its shadow is two triangles on y = 0,
        // with texture coordinates running from 0 to 1 across the square. The beer is not added to
        // model.actionObjects.
        KesActionObject* beer = new KesActionObject(&model);
        beer->active = beer->visible1 = beer->visible2 = 1;
        beer->transform.setTranslation((x0 + x1) / 2, 10.0f, (z0 + z1) / 2);
        beers.objects.push_back(beer);
        beers.drawShadow.push_back(1);
        KesShadowVertex* shadow = new KesShadowVertex[6]{
            {x0, 0, z0, 0, 0}, {x0, 0, z1, 0, 1}, {x1, 0, z1, 1, 1},
            {x0, 0, z0, 0, 0}, {x1, 0, z1, 1, 1}, {x1, 0, z0, 1, 0},
        };
        beers.shadows.push_back(shadow);
        beers.shadowVertexCounts.push_back(6);
    }

    // The floats are prefilled with -1 so any unread part stands out; a read of zero floats is
    // skipped, and the array buffer is unbound afterwards.
    static std::vector<float> bufferContents(GLuint buffer, int floats)
    {
        std::vector<float> out(size_t(floats), -1.0f);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
        if (floats > 0)
            glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, GLsizeiptrARB(floats * sizeof(float)), out.data());
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        return out;
    }

    // Coordinates are GL window coordinates, counted from the bottom left.
    static unsigned char redAt(int x, int y)
    {
        unsigned char rgb[3] = {0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return rgb[0];
    }
};

TEST_F(BeerShadowDrawing, TheBufferHoldsEveryShadowInPackingOrder)
{
    KesObject model;
    KesManageActionObject beers;
    // Even with no shadows, the build yields a buffer name and zero vertices.
    beers.buildVertexBuffer();
    EXPECT_NE(beers.vertexBuffer, 0u);
    EXPECT_EQ(beers.totalVertices, 0);

    addSquareShadow(beers, model, 0, 1, 0, 1);
    addSquareShadow(beers, model, 5, 6, 5, 6);
    beers.buildVertexBuffer();  // replaces the empty one
    EXPECT_EQ(beers.totalVertices, 12);
    GLint size = 0;
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, beers.vertexBuffer);
    glGetBufferParameterivARB(GL_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &size);
    // 12 vertices of five 4-byte floats each make 240 bytes.
    EXPECT_EQ(size, 12 * 20);
    // The uploaded floats must equal packedVertices, so the buffer follows the same s t x y z
    // order, beers first.
    EXPECT_EQ(bufferContents(beers.vertexBuffer, 60), beers.packedVertices());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Looking straight down on two shadows with a half-grey texture: the
// collected beer's shadow is skipped, the other still drawn from its own
// start vertex; the state the race frame relies on comes back.
TEST_F(BeerShadowDrawing, CollectedBeersLeaveNoShadow)
{
    KesObject model;
    KesManageActionObject beers;
    // The squares span x from -30 to -10 and from 10 to 30, with a gap around x = 0.
    addSquareShadow(beers, model, -30, -10, -10, 10);
    addSquareShadow(beers, model, 10, 30, -10, 10);
    beers.buildVertexBuffer();
    std::unique_ptr<KesTexture> grey = greyTexture(128);

    // -1 collects nothing; 0 or 1 collects that beer by placing the rider exactly at its position.
    for (int collected : {-1, 0, 1}) {
        SCOPED_TRACE(collected);
        beers.reset();
        if (collected >= 0)
            beers.update(beers.objects[size_t(collected)]->transform.getTranslation());
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The view spans x from -40 to 40 over 800 pixels, so x = -20 lands at pixel 200 (a
        // quarter of the width), x = 20 at pixel 600 and the gap at pixel 400. The rotation puts z
        // = 0 at the middle row.
        glOrtho(-40, 40, -30, 30, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(90, 1, 0, 0);  // y up becomes toward the viewer
        glEnable(GL_TEXTURE_2D);
        grey->bind();
        // Setting the id to a nonzero value lets the test see that draw clears it.
        gBoundModelId = 7;
        beers.draw();
        glFinish();
        EXPECT_EQ(gBoundModelId, 0) << "the model drawing binds its buffers again";
        // A drawn shadow shows the grey 128; a skipped one leaves the white clear colour of 255.
        // The tolerance of 3 allows for rounding.
        EXPECT_NEAR(redAt(kWidth * 1 / 4, kHeight / 2), collected == 0 ? 255 : 128, 3);
        EXPECT_NEAR(redAt(kWidth * 3 / 4, kHeight / 2), collected == 1 ? 255 : 128, 3);
        EXPECT_EQ(redAt(kWidth / 2, kHeight / 2), 255);

        // These checks cover the state the race frame relies on after draw: modelview mode, depth
        // writes, no blending, lighting and culling on, no vertex array, and an identity texture
        // matrix (only elements 0 and 12 are checked).
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_TRUE(depthWrites);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        float texture[16];
        glGetFloatv(GL_TEXTURE_MATRIX, texture);
        EXPECT_EQ(texture[0], 1.0f);
        EXPECT_EQ(texture[12], 0.0f);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // Leaves the clear colour, lighting and culling set as the later tests in this file expect.
    glClearColor(0, 0, 0, 0);
    glDisable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
}

// Scenery shadows follow the beers' in the lists and in the buffer, each
// with a texture of its own.
TEST_F(BeerShadowDrawing, SceneryCopiesGetShadowsAfterTheBeers)
{
    ScratchDir scratch;
    // A flat 12 × 12 terrain at height 20.
    std::vector<float> flat(144, 20.0f);
    KesWorld world;
    ASSERT_EQ(world.buildTerrain(flat.data(), 12, 12), 0);
    KesObject beerModel;
    KesManageActionObject beers;
    addSquareShadow(beers, beerModel, 0, 1, 0, 1);
    // The first model has no placed copies, so only the column's two copies get shadows. The
    // printed suffix pairs the column's index in the list, 1, with the copy's index.
    KesObject none;
    KesObject column;
    column.bboxMin[0] = column.bboxMin[1] = -10.0f;
    column.bboxMax[0] = column.bboxMax[1] = 10.0f;
    column.bboxMax[2] = 40.0f;
    KesPlacedObject first(&column), second(&column);
    for (KesPlacedObject* copy : {&first, &second})
        copy->transform.rotateX(-90.0f);
    first.transform.setTranslation(200.0f, 40.0f, 200.0f);
    second.transform.setTranslation(300.0f, 40.0f, 300.0f);
    column.placedObjects = {&first, &second};
    std::vector<KesObject*> models = {&none, &column};
    KesVector light(0.0f, 1.0f, 1.0f);

    // stdout is captured to check the progress lines that are printed for each copy.
    testing::internal::CaptureStdout();
    beers.addShadowTextures(models, &world, &light);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "makeProjectionShadow_1_0 ...\ncreateShadowTexture_1_0 ...\n"
              "makeProjectionShadow_1_1 ...\ncreateShadowTexture_1_1 ...\n");
    // The beer's one shadow plus one per copy gives 3. Vertex counts and textures are kept only
    // for the scenery copies.
    ASSERT_EQ(beers.shadows.size(), 3u);
    ASSERT_EQ(beers.placedShadowVertexCounts.size(), 2u);
    ASSERT_EQ(beers.placedShadowTextures.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        EXPECT_GT(beers.placedShadowVertexCounts[size_t(k)], 0);
        EXPECT_NE(beers.placedShadowTextures[size_t(k)], 0u);
    }
    EXPECT_NEAR(light.length(), 1.0f, 1e-6f);
    beers.buildVertexBuffer();
    // The buffer holds the beer's 6 vertices followed by both scenery counts.
    EXPECT_EQ(beers.totalVertices, 6 + beers.placedShadowVertexCounts[0] + beers.placedShadowVertexCounts[1]);
    // The first scenery vertex follows the beer's six, as s, t, x, y, z.
    const std::vector<float> packed = bufferContents(beers.vertexBuffer, beers.totalVertices * 5);
    // Float 30 starts vertex 6, the first scenery vertex; in s t x y z order, offset 0 is s and
    // offset 3 is y.
    EXPECT_EQ(packed[6 * 5 + 0], beers.shadows[1][0].s);
    EXPECT_EQ(packed[6 * 5 + 3], beers.shadows[1][0].y);
    glDeleteTextures(2, beers.placedShadowTextures.data());
    glViewport(0, 0, kWidth, kHeight);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The race frame's fixed light and state.
void setRaceState()
{
    // A w of 0 makes GL_LIGHT0 a directional light, pointing up and toward -z.
    const float light[4] = {0.0f, 0.70710678f, -0.70710678f, 0.0f};
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glAlphaFunc(GL_EQUAL, 0.0f);
    glLightfv(GL_LIGHT0, GL_POSITION, light);
}

std::vector<uint8_t> readPicture()
{
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    // An alignment of 1 keeps rows packed with no padding, so the buffer's size is exactly width ×
    // height × 3.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

TEST_F(BeerShadowDrawing, BeersStandOnTheGeneratedCourseWithTheirShadows)
{
    ScratchDir scratch;
    // The data set, seen from a working directory of the test's own.
    for (const char* name : {"data", "saule_end_2.3DS"})
        std::filesystem::create_symlink(gameDataDir() + "/" + name, scratch.file(name));
    {
        // The inner block ends the gallery, world and beers before the scratch directory is
        // removed.
        ModelGallery gallery;
        ASSERT_EQ(gallery.loadGameModels(), 0);
        KesWorld world("data/maps/twin_paths.rgb", gallery.textureList(), gallery.textureBatchList(),
                       gallery.materialBatchList(), gallery.materialList(), gallery.modelList());
        ASSERT_GT(world.columns, 2);
        KesManageActionObject beers;
        KesVector light(0.0f, 1.0f, 1.0f);
        KesObject* beerModel = gallery.model(ModelGallery::Beer);
        beers.add(beerModel, "data/maps/twin_paths_beer.txt", &world, &light);
        // The silhouette is drawn under the start-up perspective, as at loading.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 1.3333, 1.0, 2000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The beer model's silhouette texture is made under the perspective just set.
        const GLuint shadowTexture = beerModel->createShadowTexture();
        beers.buildVertexBuffer();
        // The course file must place at least 8 beers, and each must cast a shadow.
        ASSERT_GE(beers.objects.size(), 8u);
        for (size_t i = 0; i < beers.objects.size(); ++i)
            EXPECT_GT(beers.shadowVertexCounts[i], 0) << "beer " << i << " casts no shadow";

        // Beside the third beer, looking down at it and along the course.
        const KesVector beer = beers.objects[2]->transform.getTranslation();
        auto drawScene = [&](bool shadows) {
            setRaceState();
            glViewport(0, 0, kWidth, kHeight);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            gluPerspective(45.0, 1.3333, 1.0, 2000.0);
            glMatrixMode(GL_MODELVIEW);
            glClearColor(0.3f, 0.4f, 0.6f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glLoadIdentity();
            // The camera sits 25 to the side of the third beer, 22 above it and 35 back from it,
            // and looks at a point 8 below the beer and 10 beyond it.
            gluLookAt(beer.x - 25, beer.y + 22, beer.z - 35, beer.x, beer.y - 8, beer.z + 10, 0, 1, 0);
            glEnable(GL_LIGHTING);
            gallery.drawBatches(ModelGallery::Pass::All);
            world.render();
            if (shadows) {
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, shadowTexture);
                beers.draw();
            }
            glFinish();
            return readPicture();
        };
        drawScene(false);  // the first frame after loading sets up state the others inherit
        const std::vector<uint8_t> before = drawScene(false);
        const std::vector<uint8_t> shaded = drawScene(true);
        saveFramebufferPng(testOutputDir() + "/beers-on-course.png", kWidth, kHeight);
        const std::vector<uint8_t> plain = drawScene(false);
        // The frame after the shadow pass must match the one before it byte for byte, which shows
        // that draw leaves no GL state behind.
        EXPECT_TRUE(plain == before) << "drawing the shadows leaves the next frame as it was";
        int darker = 0, lighter = 0;
        for (size_t i = 0; i < plain.size(); ++i) {
            // The counts are of colour bytes, not pixels; the thresholds of 8 and 2 ignore small
            // differences, and uint8_t is promoted to int, so the sums cannot wrap.
            darker += shaded[i] + 8 < plain[i] ? 1 : 0;
            lighter += shaded[i] > plain[i] + 2 ? 1 : 0;
        }
        EXPECT_GT(darker, 300) << "the shadows darken the snow";
        EXPECT_EQ(lighter, 0) << "a multiplied shadow never brightens";
        glDeleteTextures(1, &shadowTexture);
        // The gallery's placed copies are cleared before it is destroyed at the end of the block.
        gallery.clearCopies();
    }
}

}  // namespace
