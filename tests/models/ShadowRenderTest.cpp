// Shadow rendering read back from a real (virtual) window: the stencil
// shadow pass in its one-pass and two-pass forms, the state it leaves, the
// baked shadow texture, the placement silhouettes and the debug sphere.
#include <gtest/gtest.h>

#include "KesBufferBinding.h"
#include "KesDisplay.h"
#include "KesGhostTrack.h"
#include "KesImage.h"
#include "KesInstance.h"
#include "KesMaterial.h"
#include "KesMaterialBatch.h"
#include "KesMesh.h"
#include "KesObject.h"
#include "KesPlacedObject.h"
#include "KesShadowPass.h"
#include "KesTexture.h"
#include "KesTextureBatch.h"
#include "ModelTestSupport.h"
#include "ShadowFixtures.h"
#include "TestSupport.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Also checked as the viewport the shadow texture leaves behind and as the size of a per-copy
// shadow texture.
const int kWidth = 800;
const int kHeight = 600;

struct Rgb {
    int r, g, b;
};

// Reads the back buffer, where the frame is drawn, since nothing is swapped. Pack alignment 1
// keeps the 3-byte RGB read unpadded.
Rgb pixelAt(int x, int y)
{
    unsigned char p[3] = {0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

// Where a world point lands in the window under the current matrices.
void windowPosition(float x, float y, float z, int& wx, int& wy)
{
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble px, py, pz;
    gluProject(x, y, z, modelview, projection, viewport, &px, &py, &pz);
    wx = int(px);
    wy = int(py);
}

Rgb worldPixel(float x, float y, float z)
{
    int wx, wy;
    windowPosition(x, y, z, wx, wy);
    return pixelAt(wx, wy);
}

bool isShadowGrey(int value)
{
    // 0.7 × 255 = 178.5, so 177..180 allows for rounding on either side.
    return value >= 177 && value <= 180;  // 0.7 of white
}

GLint integerState(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// The game's projection and start-up state, the window cleared.
void startFrame()
{
    ensureGlContext();
    gWindowWidth = kWidth;
    gWindowHeight = kHeight;
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.3333, 1.0, 2000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glAlphaFunc(GL_EQUAL, 0.0f);
}

// A box of side 4 hovering 6 above a white ground, seen from straight above;
// light from +x and above, so its shadow falls beside it towards -x.
struct ShadowScene {
    KesObject model;
    std::unique_ptr<KesInstance> rider;
    KesVector light;

    ShadowScene() : light(1, 1, 0)
    {
        light.normalize();
        addShadowMesh(model, boxVertices({-2, -2, -2}, {2, 2, 2}), boxFaces());
        rider = std::make_unique<KesInstance>(&model);
        rider->drawTransform->setTranslation(0, 6, 0);
        model.instances.push_back(rider.get());
    }

    // Draws a white ground at y 0 and the box in mid grey, seen from y 40 with -z up, so the depth
    // buffer holds both before any shadow pass runs.
    void drawScene()
    {
        startFrame();
        gluLookAt(0, 40, 0, 0, 0, 0, 0, 0, -1);
        glColor3f(1, 1, 1);
        glBegin(GL_QUADS);
        glVertex3f(-30, 0, -30);
        glVertex3f(-30, 0, 30);
        glVertex3f(30, 0, 30);
        glVertex3f(30, 0, -30);
        glEnd();
        glColor3f(0.5f, 0.5f, 0.5f);
        const KesMesh& box = *model.meshes[0];
        glPushMatrix();
        rider->applyTransform();
        glBegin(GL_TRIANGLES);
        // Four entries per face, the first three being vertex indices, each index selecting three
        // floats of the vertex array.
        for (int f = 0; f < box.faceCount; ++f)
            for (int corner = 0; corner < 3; ++corner)
                glVertex3fv(&box.vertices[size_t(box.faces[4 * f + corner]) * 3]);
        glEnd();
        glPopMatrix();
    }
};

}  // namespace

class ShadowRender : public ::testing::Test {
protected:
    // Mesa compiles the state of pending draws when the display closes at
    // exit, after its compiler may already be torn down: finish them here.
    void TearDown() override { glFinish(); }
};

TEST_F(ShadowRender, StencilPassDarkensOnlyWhereAVolumeFallsInEveryForm)
{
    ensureGlContext();
    ShadowScene scene;
    // The one-pass forms need both extensions. Without them those forms fail below rather than
    // being skipped.
    const bool twoSided = GLEW_EXT_stencil_two_side && GLEW_EXT_stencil_wrap;
    // One-pass forms leave culling off and two-pass forms leave it on, as cullingLeftOn records
    // per form.
    struct Form {
        const char* name;
        bool needsTwoSided;
        std::function<void()> pass;
        bool cullingLeftOn;
    };
    const std::vector<Form> forms = {
        {"game pass, one-pass form", true,
         [&] {
             // The global chooses between the two forms of drawStencilShadowPass. Each caster
             // pairs a model with instance 0.
             gStencilTwoSideSupported = true;
             drawStencilShadowPass({{&scene.model, 0}}, scene.light, false);
         },
         false},
        {"game pass, two-pass form", false,
         [&] {
             gStencilTwoSideSupported = false;
             drawStencilShadowPass({{&scene.model, 0}}, scene.light, false);
         },
         true},
        {"one model, two-sided", true,
         [&] {
             gStencilTwoSideSupported = true;
             scene.model.drawShadowPassTwoSided(scene.light * 3.0f, 0);
         },
         false},
        {"every instance at frame 0", true,
         [&] {
             gStencilTwoSideSupported = true;
             scene.model.drawShadowPassAllInstances(scene.light);
         },
         false},
        {"two passes at a placement", false,
         [&] { scene.model.drawShadowPassTwoPassAt(*scene.rider->drawTransform, scene.light); }, true},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        if (form.needsTwoSided && !twoSided) {
            ADD_FAILURE() << "the virtual display has no two-sided stencil";
            continue;
        }
        // The stencil pass counts volumes in the stencil buffer, so at least 8 stencil bits are
        // required.
        ASSERT_GE(integerState(GL_STENCIL_BITS), 8) << "the test window needs a stencil buffer";
        scene.drawScene();
        form.pass();
        // Reset after every form, so later forms and tests use the two-pass form unless they set
        // it again.
        gStencilTwoSideSupported = false;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        // The ground behind the box, away from the light, is in shadow; the
        // ground towards the light, beside the shadow and the box's lit top
        // are not.
        EXPECT_TRUE(isShadowGrey(worldPixel(-6, 0, 0).r)) << worldPixel(-6, 0, 0).r;
        // (-9, 0, 1.5) lies inside the x -10..-2, z -2..2 patch. (-12, 0, 0) lies beyond its far
        // end and (-6, 0, 5) beside it.
        EXPECT_TRUE(isShadowGrey(worldPixel(-9, 0, 1.5f).g));
        EXPECT_EQ(worldPixel(6, 0, 0).r, 255);
        EXPECT_EQ(worldPixel(-6, 0, 5).r, 255);
        EXPECT_EQ(worldPixel(-12, 0, 0).r, 255);
        // The box's top at y 8 keeps its 0.5 grey, 127.5 in bytes.
        EXPECT_NEAR(worldPixel(0, 8, 0).r, 128, 1);

        // The state the pass leaves for the frame.
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(integerState(GL_DEPTH_WRITEMASK), GL_TRUE);
        // LEQUAL, not the LESS that startFrame set: the pass leaves its own depth function for the
        // rest of the frame.
        EXPECT_EQ(integerState(GL_DEPTH_FUNC), GL_LEQUAL);
        EXPECT_EQ(integerState(GL_FRONT_FACE), GL_CCW);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), form.cullingLeftOn);
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST_TWO_SIDE_EXT));
        GLboolean colourWrites[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, colourWrites);
        EXPECT_TRUE(colourWrites[0] && colourWrites[1] && colourWrites[2] && colourWrites[3]);
    }
    saveFramebufferPng(testOutputDir() + "/stencil_shadow_scene.png", kWidth, kHeight);
}

TEST_F(ShadowRender, ShowingTheVolumesDrawsThemInColour)
{
    ensureGlContext();
    if (!GLEW_EXT_stencil_two_side)
        GTEST_SKIP() << "no two-sided stencil";
    ShadowScene scene;
    scene.drawScene();
    gStencilTwoSideSupported = true;
    // The shown volumes take the current colour, so red makes them stand out against the grey
    // shadow at (-6,0,0).
    glColor3f(1, 0, 0);
    beginTwoSidedShadowStencil(true);
    scene.model.drawShadowVolumes(scene.light, 0);
    endTwoSidedShadowStencil();
    darkenShadowedPixels();
    gStencilTwoSideSupported = false;
    const Rgb inVolume = worldPixel(-6, 0, 0);
    EXPECT_GT(inVolume.r, inVolume.g) << "the volume's sides show in the current colour";
}

TEST_F(ShadowRender, TwoPassFormSkipsMeshesSixAndSevenAndNoInstanceDrawsNothing)
{
    startFrame();
    KesObject model;
    // Nine one-triangle meshes; each triangle has three edges and so gives three silhouette quads.
    for (int m = 0; m < 9; ++m)
        addShadowMesh(model, upTriangleVertices(), {{0, 1, 2}});
    KesInstance rider(&model);
    model.instances.push_back(&rider);
    const KesVector light(0, 1, 0);
    auto quadsPerMesh = [&] {
        std::vector<size_t> quads;
        for (const KesMesh* mesh : model.meshes)
            quads.push_back(mesh->silhouetteQuads.size() / 12);
        return quads;
    };
    beginTwoPassShadowStencil();
    model.drawShadowVolumesTwoPass(light, 0);
    // The two-pass form gives meshes 6 and 7 no quads; all other meshes keep their three.
    EXPECT_EQ(quadsPerMesh(), (std::vector<size_t>{3, 3, 3, 3, 3, 3, 0, 0, 3}));
    EXPECT_EQ(integerState(GL_FRONT_FACE), GL_CW) << "left for the caller to restore";
    endTwoPassShadowStencil();
    darkenShadowedPixels();

    // The stencil counts from the two-pass draw are cleared before the plain draw below.
    glClear(GL_STENCIL_BUFFER_BIT);
    model.drawShadowVolumes(light, 0);
    EXPECT_EQ(quadsPerMesh(), std::vector<size_t>(9, 3));
    // Instance position 1 with a single instance draws nothing, in both forms.
    model.drawShadowVolumes(light, 1);
    EXPECT_EQ(quadsPerMesh(), std::vector<size_t>(9, 0)) << "instance position equal to the count";
    model.drawShadowVolumesTwoPass(light, 1);
    EXPECT_EQ(quadsPerMesh(), std::vector<size_t>(9, 0));
    // The two-pass form left front faces clockwise, so they are set back here for later tests.
    glFrontFace(GL_CCW);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ShadowRender, ShadowTextureIsAGreySilhouetteOnWhite)
{
    ScratchDir scratch;
    startFrame();
    KesObject box;
    // An 80-unit box around the origin, large enough to cover the texture centre.
    addShadowMesh(box, boxVertices({-40, -40, -40}, {40, 40, 40}), boxFaces());
    uploadShadowModel(box);
    KesObject empty;
    glMatrixMode(GL_MODELVIEW);
    // The model-view matrix is moved first, so the check below proves it is restored rather than
    // merely reset to identity.
    glTranslatef(1, 2, 3);
    GLfloat before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);

    struct Case {
        const char* name;
        KesObject* model;
        bool grey;
    };
    // A model without meshes still gets a texture, but an all-white one.
    for (const Case& c : {Case{"box", &box, true}, Case{"model without meshes", &empty, false}}) {
        SCOPED_TRACE(c.name);
        const GLuint texture = c.model->createShadowTexture();
        ASSERT_NE(texture, 0u);
        glBindTexture(GL_TEXTURE_2D, texture);
        EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), GLint(texture));
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        ASSERT_EQ(width, 512);
        ASSERT_EQ(height, 512);
        std::vector<unsigned char> pixels(512 * 512 * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        // Reads the red channel; GL returns rows from the bottom, so y counts upwards.
        auto texel = [&](int x, int y) { return int(pixels[(size_t(y) * 512 + x) * 3]); };
        for (int corner : {0, 511})
            for (int other : {0, 511})
                EXPECT_EQ(texel(corner, other), 255) << corner << "," << other;
        EXPECT_EQ(isShadowGrey(texel(256, 256)), c.grey) << texel(256, 256);
        size_t grey = 0;
        for (size_t i = 0; i < pixels.size(); i += 3)
            grey += isShadowGrey(pixels[i]) && pixels[i] == pixels[i + 1] && pixels[i] == pixels[i + 2];
        EXPECT_EQ(grey > 10000, c.grey) << grey << " grey texels";
        glDeleteTextures(1, &texture);

        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        EXPECT_TRUE(std::equal(before, before + 16, after)) << "the model-view matrix is left as found";
        GLfloat clear[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        EXPECT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 0.0f) << "the clear colour is black again";
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], kWidth);
        EXPECT_EQ(viewport[3], kHeight);
        // startFrame turned texturing and lighting off, so finding them on shows the texture code
        // turns them on as it finishes.
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D) && glIsEnabled(GL_LIGHTING) && glIsEnabled(GL_CULL_FACE));
    }
    EXPECT_EQ(readTextFile(scratch.file("err.txt")), "");
    releaseShadowModel(box);
}

TEST_F(ShadowRender, WindowSmallerThanTheShadowTextureGivesPlainWhiteAndALogLine)
{
    ScratchDir scratch;
    startFrame();
    KesObject box;
    addShadowMesh(box, boxVertices({-40, -40, -40}, {40, 40, 40}), boxFaces());
    uploadShadowModel(box);
    // Either side alone is enough: a width of 511 or a height of 400 below 512 gives a texture all
    // white.
    for (auto size : {std::pair<int, int>{511, 600}, std::pair<int, int>{800, 400}}) {
        gWindowWidth = size.first;
        gWindowHeight = size.second;
        const GLuint texture = box.createShadowTexture();
        ASSERT_NE(texture, 0u);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Prefilled with 0, so a count of 255 equal to the whole size shows the texture was
        // written with white in every channel.
        std::vector<unsigned char> pixels(512 * 512 * 3, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 255), std::ptrdiff_t(pixels.size()));
        glDeleteTextures(1, &texture);
    }
    // Restored for the tests that follow.
    gWindowWidth = kWidth;
    gWindowHeight = kHeight;
    EXPECT_EQ(readTextFile(scratch.file("err.txt")),
              "Error KesObject::createShadowTexture \n\twindow 511x600 is smaller than 512x512: no shadow\n"
              "Error KesObject::createShadowTexture \n\twindow 800x400 is smaller than 512x512: no shadow\n");
    releaseShadowModel(box);
}

TEST_F(ShadowRender, BeerShadowTextureFromTheDataSet)
{
    ScratchDir scratch;
    std::filesystem::create_directory_symlink(gameDataDir() + "/data", scratch.file("data"));
    startFrame();
    ModelLibrary library;
    library.models.push_back(new KesObject());
    // Passing true to load, as the data set test does for models not kept animated.
    ASSERT_EQ(library.load(*library.models.back(), "data/models/booze.3DS", true), 0);
    const GLuint texture = library.models.back()->createShadowTexture();
    glBindTexture(GL_TEXTURE_2D, texture);
    std::vector<unsigned char> pixels(512 * 512 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<unsigned char> topDown(pixels.size());
    // GL rows come bottom-up while the PNG is written top-down: row y of the picture takes texture
    // row 511 - y.
    for (int y = 0; y < 512; ++y)
        std::copy_n(&pixels[size_t(511 - y) * 512 * 3], 512 * 3, &topDown[size_t(y) * 512 * 3]);
    writePng(testOutputDir() + "/beer_shadow_texture.png", 512, 512, topDown);
    size_t grey = 0, white = 0;
    for (size_t i = 0; i < pixels.size(); i += 3) {
        grey += isShadowGrey(pixels[i]);
        white += pixels[i] == 255;
    }
    // Every texel must be either the grey or pure white, so no blended edge values may appear.
    EXPECT_EQ(grey + white, 512u * 512u) << "only the grey silhouette on white (no edge blending)";
    EXPECT_GT(grey, 2000u);
    EXPECT_GT(white, grey);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(readTextFile(scratch.file("err.txt")), "");
    glDeleteTextures(1, &texture);
}

namespace {

// A square of side 0.5 in the plane z = 0 facing +z, one range in a buffer.
void addSquare(KesObject& model)
{
    addShadowMesh(model, {-0.25f, -0.25f, 0, 0.25f, -0.25f, 0, 0.25f, 0.25f, 0, -0.25f, 0.25f, 0},
                  {{0, 1, 2}, {0, 2, 3}});
}

// Looking along -z at the square -2..2 of the plane z = 0, 64 pixels a side.
void startFlatView()
{
    startFrame();
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Example: (-1, 0) reads pixel (16, 32).
int flatPixelRed(float x, float y)
{
    return pixelAt(int((x + 2) * 16), int((y + 2) * 16)).r;
}

// A 2x2 RGB mask of one colour; its red channel is its alpha.
std::unique_ptr<KesTexture> maskOfRed(unsigned char red)
{
    KesImage image;
    image.allocate(2, 2, GL_RGBA, GL_RGBA);
    for (int i = 0; i < 4; ++i) {
        image.pixels[4 * i] = red;
        image.pixels[4 * i + 3] = red;
    }
    return std::make_unique<KesTexture>(image);
}

}  // namespace

TEST_F(ShadowRender, PlacementSilhouettesDrawEveryCopyLoweredByItsBaseHeight)
{
    KesObject model;
    addSquare(model);
    uploadShadowModel(model);
    // With the centre at x 0.5, the copies translated to x = i - 0.5 land at -1, 0 and 1. Lifted
    // by 1 and lowered by base heights 1, 0 and 2, they land at y 0, 1 and -1.
    model.setCenter(KesVector(0.5f, 0, 0));

    startFlatView();
    model.bindBuffers();
    glColor3f(0.7f, 0.7f, 0.7f);
    // Returns the number of copies drawn: 0 here, 3 below.
    EXPECT_EQ(model.drawPlacementSilhouettes(), 0u);
    EXPECT_EQ(flatPixelRed(0, 0), 0) << "no copies, nothing drawn";

    // Copies at x = -1, 0, 1 (after the centre), lifted by 1 and lowered by
    // a base height of 1, 0 and 2.
    std::vector<std::unique_ptr<KesPlacedObject>> copies;
    const float baseHeights[3] = {1, 0, 2};
    for (int i = 0; i < 3; ++i) {
        copies.push_back(std::make_unique<KesPlacedObject>());
        copies.back()->transform.setTranslation(float(i) - 0.5f, 1, 0);
        copies.back()->baseHeight = baseHeights[i];
        model.placedObjects.push_back(copies.back().get());
    }
    EXPECT_EQ(model.drawPlacementSilhouettes(), 3u);
    EXPECT_TRUE(isShadowGrey(flatPixelRed(-1, 0)));
    EXPECT_TRUE(isShadowGrey(flatPixelRed(0, 1)));
    EXPECT_TRUE(isShadowGrey(flatPixelRed(1, -1)));
    // (-1,1) and (1,1) stay black, so the base height is applied and not only the lift.
    EXPECT_EQ(flatPixelRed(-1, 1), 0);
    EXPECT_EQ(flatPixelRed(1, 1), 0);
    // Cleared so the model keeps no pointers to copies the vector destroys.
    model.placedObjects.clear();
    releaseShadowModel(model);
}

TEST_F(ShadowRender, PlacementSilhouettesCutOutWhereTheMaskIsNotBlack)
{
    ensureGlContext();
    KesTextureList textures;
    // Index 0 holds a texture with no image and stands for no mask.
    textures.push_back(new KesTexture());  // position 0 stands for "no mask"
    textures.push_back(maskOfRed(0).release());
    textures.push_back(maskOfRed(255).release());
    struct Case {
        const char* name;
        int mask;
        bool drawn;
    };
    // A black mask draws, a white one cuts the square out, and index 7 past the three entries
    // draws as if there were no mask.
    for (const Case& c : {Case{"no mask", 0, true}, Case{"black mask", 1, true}, Case{"white mask", 2, false},
                          Case{"mask outside the list", 7, true}}) {
        SCOPED_TRACE(c.name);
        KesObject model;
        // The model's texture list is where the mesh's mask index is looked up.
        model.textureList = &textures;
        addSquare(model);
        uploadShadowModel(model);
        model.meshes[0]->setMaskTexture(c.mask);
        KesPlacedObject copy;
        model.placedObjects.push_back(&copy);
        startFlatView();
        model.bindBuffers();
        glColor3f(0.7f, 0.7f, 0.7f);
        EXPECT_EQ(model.drawPlacementSilhouettes(), 1u);
        EXPECT_EQ(isShadowGrey(flatPixelRed(0, 0)), c.drawn) << flatPixelRed(0, 0);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        // Texturing and the alpha test end off and the environment mode ends at modulate,
        // whichever case ran.
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
        GLint mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        EXPECT_EQ(mode, GL_MODULATE);
        model.placedObjects.clear();
        releaseShadowModel(model);
    }
}

TEST_F(ShadowRender, PlacedCopyShadowTextureLooksAlongTheLightAtItsFootprint)
{
    ScratchDir scratch;
    startFrame();
    KesObject model;
    addShadowMesh(model, boxVertices({0, 0, 0}, {10, 10, 10}), boxFaces());
    model.calcBoundingBox();
    uploadShadowModel(model);
    // The centre of the 0..10 box.
    model.setCenter(KesVector(5, 5, 5));
    KesPlacedObject copy;
    copy.transform.setTranslation(100, 20, -50);
    model.placedObjects.push_back(&copy);

    // Copy index 1 with one placed copy returns no texture.
    EXPECT_EQ(model.createShadowTexture(1, KesVector(0, 1, 0)), 0u) << "no such copy";
    for (const KesVector& light : {KesVector(0, 1, 0), KesVector(0, 0.7071f, -0.7071f)}) {
        SCOPED_TRACE(light.z);
        const GLuint texture = model.createShadowTexture(0, light);
        ASSERT_NE(texture, 0u);
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        // A per-copy texture takes the window's size, 800 by 600, unlike the 512 square of the
        // whole-model texture.
        ASSERT_EQ(width, kWidth);
        ASSERT_EQ(height, kHeight);
        std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        auto texel = [&](int x, int y) { return int(pixels[(size_t(y) * kWidth + x) * 3]); };
        EXPECT_TRUE(isShadowGrey(texel(kWidth / 2, kHeight / 2))) << texel(kWidth / 2, kHeight / 2);
        // Straight down the box fills the view it was fitted to.
        if (light.z == 0) {
            EXPECT_TRUE(isShadowGrey(texel(4, 4)));
            EXPECT_TRUE(isShadowGrey(texel(kWidth - 5, kHeight - 5)));
        }
        glDeleteTextures(1, &texture);
    }
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // Entry 5 of a perspective matrix is cot(fovy / 2) = cot(22.5°) ≈ 2.414 whatever the aspect,
    // so this shows startFrame's projection is back in place.
    EXPECT_NEAR(projection[5], 1.0 / std::tan(22.5 * 3.14159265 / 180.0), 1e-3) << "the 45-degree perspective";
    EXPECT_EQ(readTextFile(scratch.file("err.txt")), "");
    model.placedObjects.clear();
    releaseShadowModel(model);
}

TEST_F(ShadowRender, BoundingSphereIsRedAtTheFirstInstanceWithItsGreenHeading)
{
    KesObject model;
    startFlatView();
    // The first instance supplies the sphere's position, so a model without instances draws
    // nothing.
    model.drawBoundingSphere();  // no instance: nothing
    EXPECT_EQ(flatPixelRed(0, 0), 0);
    KesInstance rider(&model);
    // Half a pixel off the grid, so the heading line has one column.
    const float x = -1 + 1.0f / 32;
    rider.transform.setTranslation(x, 0, 0);
    rider.direction = KesVector(0, 1, 0);
    model.instances.push_back(&rider);
    model.debugRadius = 0.5f;
    model.drawBoundingSphere();
    // y 0.25 lies inside the 0.5 radius, and y 1.5 lies past the sphere's top along the +y
    // heading.
    const Rgb sphere = pixelAt(int((x + 2) * 16), int((0.25f + 2) * 16));
    EXPECT_EQ(sphere.r, 255);
    EXPECT_EQ(sphere.g, 0);
    const Rgb heading = pixelAt(int((x + 2) * 16), int((1.5f + 2) * 16));
    EXPECT_EQ(heading.g, 255);
    EXPECT_EQ(pixelAt(int((1 + 2) * 16), 32).r, 0) << "nothing at the origin's other side";
}

TEST_F(ShadowRender, GhostHighlightTintsOnlyTheVisiblePixelsOfTheGhost)
{
    KesObject ghostModel;
    addSquare(ghostModel);
    uploadShadowModel(ghostModel);
    ghostModel.setCenter(KesVector(0.5f, 0, 0));
    KesGhostTrack noRecords;
    KesGhostTrack oneRecord;
    KesMatrix moved;
    moved.translate(1.5f, 1, 0);
    // One leading value, here 0, followed by the 16 floats of the matrix.
    oneRecord.records.assign(1, 0.0f);
    oneRecord.records.insert(oneRecord.records.end(), moved.m, moved.m + 16);
    oneRecord.count = 1;

    struct Case {
        const char* name;
        KesGhostTrack* track;
        float x, y;  // where the ghost's square lands
    };
    // The square lands at -0.5 in the first case and, from the record's translation (1.5, 1) less
    // the 0.5 centre, at (1, 1) in the second.
    for (const Case& c : {Case{"no records: the view origin less the centre", &noRecords, -0.5f, 0},
                          Case{"the current record's matrix", &oneRecord, 1, 1}}) {
        SCOPED_TRACE(c.name);
        startFlatView();
        // Terrain drawn earlier, nearer the eye, hides the ghost's left half.
        glColor3f(1, 1, 1);
        glBegin(GL_QUADS);
        // At z 1 the quad is nearer the eye than the ghost at z 0 and covers x up to c.x, the left
        // half of the square.
        glVertex3f(-2, -2, 1);
        glVertex3f(c.x, -2, 1);
        glVertex3f(c.x, 2, 1);
        glVertex3f(-2, 2, 1);
        glEnd();
        // Texturing and lighting are turned on first, so the checks below show the highlight
        // leaves them on.
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
        ghostModel.drawHighlight(c.track);
        const Rgb visible = pixelAt(int((c.x + 0.125f + 2) * 16), int((c.y + 2) * 16));
        // 0.4 × 255 = 102 in red and green, and 0 in blue.
        EXPECT_NEAR(visible.r, 102, 2) << "40 % yellow over black";
        EXPECT_NEAR(visible.g, 102, 2);
        EXPECT_EQ(visible.b, 0);
        const Rgb hidden = pixelAt(int((c.x - 0.125f + 2) * 16), int((c.y + 2) * 16));
        EXPECT_EQ(hidden.b, 255) << "behind the terrain: not tinted";
        EXPECT_EQ(pixelAt(int((c.x + 0.5f + 2) * 16), int((c.y + 2) * 16)).r, 0) << "beside the ghost";

        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(integerState(GL_DEPTH_WRITEMASK), GL_TRUE);
        EXPECT_EQ(integerState(GL_DEPTH_FUNC), GL_LEQUAL);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY) && glIsEnabled(GL_NORMAL_ARRAY) &&
                    glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        GLboolean colourWrites[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, colourWrites);
        EXPECT_TRUE(colourWrites[0] && colourWrites[1] && colourWrites[2] && colourWrites[3]);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    saveFramebufferPng(testOutputDir() + "/ghost_highlight.png", 64, 64);
    glDisable(GL_LIGHTING);
    releaseShadowModel(ghostModel);
}

namespace {

// The texture batches, then the material batches, as a race frame draws
// every model copy.
void drawThroughBatches(ModelLibrary& library)
{
    KesTextureBatch::setTextureList(library.textures);
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    for (KesTextureBatch* batch : library.textureBatches)
        batch->draw();
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    for (KesMaterialBatch* batch : library.materialBatches)
        batch->draw();
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    invalidateBufferBinding();
    KesTextureBatch::setTextureList(nullptr);
}

}  // namespace

TEST_F(ShadowRender, MountAndRidersCastTheirVolumesOnTheSnow)
{
    // The figure of the data set: the mount and its two riders sharing its
    // placement, lit along the game's light, on a plain ground at its feet.
    ScratchDir scratch;
    std::filesystem::create_directory_symlink(gameDataDir() + "/data", scratch.file("data"));
    ensureGlContext();
    ModelLibrary library;
    const char* figure[3] = {"data/models/cow_without_ht.3DS", "data/models/ork_3_anim.3DS",
                             "data/models/ork_2_anim.3DS"};
    std::vector<std::unique_ptr<KesInstance>> instances;
    for (const char* path : figure) {
        library.models.push_back(new KesObject());
        ASSERT_EQ(library.load(*library.models.back(), path), 0) << path;
        KesObject& model = *library.models.back();
        // Builds the edge data the volumes need; each face must get three entries.
        model.calcBrothers();
        for (const KesMesh* mesh : model.meshes)
            EXPECT_EQ(mesh->edgeArray.size(), size_t(mesh->faceCount) * 3) << path;
        // The riders share the mount's draw transform, so all three move as one figure.
        instances.push_back(instances.empty()
                                ? std::make_unique<KesInstance>(&model)
                                : std::make_unique<KesInstance>(&model, instances.front()->drawTransform));
        model.instances.push_back(instances.back().get());
    }
    // Heading along +x, turned upright as the race turns the figure.
    instances.front()->drawTransform->alignTo(KesVector(1, 0, 0));
    const KesObject& mount = *library.models.front();
    float size = 0;
    float ground = 0;
    // Bit i of c picks the maximum or minimum on axis i; e.g. c = 5 (binary 101) takes max x, min
    // y and max z. The lowest transformed y becomes the ground and twice the largest |x| the size.
    for (int c = 0; c < 8; ++c) {
        float corner[3];
        for (int i = 0; i < 3; ++i)
            corner[i] = ((c >> i) & 1 ? mount.bboxMax[i] : mount.bboxMin[i]) - mount.center[i];
        instances.front()->drawTransform->transformPoint(corner);
        ground = c == 0 ? corner[1] : std::min(ground, corner[1]);
        size = std::max(size, std::fabs(corner[0]) * 2);
    }
    KesVector light(0, 1, -1);
    light.normalize();

    std::vector<KesShadowCaster> casters;
    for (KesObject* model : library.models)
        casters.push_back({model, 0});
    const std::string shots[2] = {"figure_shadow_one_pass.png", "figure_shadow_two_pass.png"};
    std::vector<unsigned char> darkened[2];
    for (int form = 0; form < 2; ++form) {
        SCOPED_TRACE(shots[form]);
        startFrame();
        // Only the colour is cleared to the sky tone, and the clear colour is set back to black at
        // once.
        glClearColor(0.55f, 0.65f, 0.8f, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
        gluLookAt(-1.3f * size, 1.1f * size, 2.2f * size, 0, ground + 0.2f * size, 0.4f * size, 0, 1, 0);
        // A fourth component of 0 makes the light directional, along the shadow light.
        const GLfloat lightPosition[4] = {light.x, light.y, light.z, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);
        glColor3f(0.95f, 0.95f, 1.0f);
        glBegin(GL_QUADS);
        glVertex3f(-4 * size, ground, -4 * size);
        glVertex3f(-4 * size, ground, 4 * size);
        glVertex3f(4 * size, ground, 4 * size);
        glVertex3f(4 * size, ground, -4 * size);
        glEnd();
        drawThroughBatches(library);

        // Colours before and after the pass are compared pixel by pixel, and a pixel counts as
        // darkened when its red drops.
        std::vector<unsigned char> before(size_t(kWidth) * kHeight * 3), after(before.size());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, before.data());
        // Form 0 is one-pass only when both extensions exist; otherwise both runs take the
        // two-pass form.
        gStencilTwoSideSupported = form == 0 && GLEW_EXT_stencil_two_side && GLEW_EXT_stencil_wrap;
        drawStencilShadowPass(casters, light, false);
        gStencilTwoSideSupported = false;
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, after.data());
        saveFramebufferPng(testOutputDir() + "/" + shots[form], kWidth, kHeight);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        int quads = 0;
        for (KesObject* model : library.models)
            for (const KesMesh* mesh : model->meshes)
                quads += int(mesh->silhouetteQuads.size() / 12);
        EXPECT_GT(quads, 20);
        darkened[form].resize(size_t(kWidth) * kHeight);
        size_t shaded = 0;
        for (size_t p = 0; p < darkened[form].size(); ++p) {
            darkened[form][p] = after[3 * p] < before[3 * p];
            shaded += darkened[form][p];
        }
        // The figure shades a patch of ground and its own far side, not the
        // whole picture.
        EXPECT_GT(shaded, size_t(kWidth) * kHeight / 100);
        EXPECT_LT(shaded, size_t(kWidth) * kHeight / 3);
    }
    size_t differ = 0;
    for (size_t p = 0; p < darkened[0].size(); ++p)
        differ += darkened[0][p] != darkened[1][p];
    // Meshes 6 and 7 cast nothing in the two-pass form; all else agrees.
    EXPECT_LT(differ, size_t(kWidth) * kHeight / 50) << "one-pass and two-pass shadows disagree";
    // Turned off for the tests that follow.
    glDisable(GL_LIGHT0);
    glDisable(GL_NORMALIZE);
}
