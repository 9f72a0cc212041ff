// The range draws and batches on small hand-made models: which copies are
// drawn in which view, masked cut-outs, the bound-buffer cache and the
// texture matrix. Every copy is a white square; the picture tells which
// copies were drawn and where.
#include <gtest/gtest.h>

#include "KesActionObject.h"
#include "KesBufferBinding.h"
#include "KesInstance.h"
#include "KesKeyframeNode.h"
#include "KesMaterial.h"
#include "KesMaterialBatch.h"
#include "KesMesh.h"
#include "KesObject.h"
#include "KesPlacedObject.h"
#include "KesTexture.h"
#include "KesTextureAnimation.h"
#include "KesTextureBatch.h"
#include "TestSupport.h"

#include <GL/glew.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

// With kHalfWorld this gives 64 / 4 = 16 pixels per world unit.
const int kPixels = 64;
const float kHalfWorld = 2.0f;  // the picture shows -2..2 on both axes

// glBindBufferARB as GLEW resolved it, and a counting stand-in for it.
PFNGLBINDBUFFERARBPROC realBindBuffer = nullptr;
// Counts binds to GL_ARRAY_BUFFER_ARB per buffer name. SetUp clears it before each test.
std::map<GLuint, int> arrayBufferBinds;

// Counts only array-buffer binds, then forwards every bind. realBindBuffer must hold GLEW's
// pointer before this is installed, which SetUp ensures.
void GLAPIENTRY countingBindBuffer(GLenum target, GLuint buffer)
{
    if (target == GL_ARRAY_BUFFER_ARB) {
        ++arrayBufferBinds[buffer];
    }
    realBindBuffer(target, buffer);
}

// A model of one mesh of `ranges` ranges; every range is the same square of
// side 0.5 about the origin, facing +z.
struct SquareModel {
    // Each SquareModel makes its own model and buffers, so two of them differ in buffer names and
    // in their model's id in the binding cache.
    KesObject model;
    KesMesh* mesh;
    // The binds of the positions buffer made while uploading it, subtracted by bindsSoFar so that
    // only draw-time binds are counted.
    int uploadBinds = 0;

    // Each range repeats the same six vertices and covers its own two triangles, so range r starts
    // at triangle 2r: ranges 0 and 1 start at 0 and 2.
    explicit SquareModel(int ranges = 1)
    {
        // Both triangles wind counter-clockwise when seen from +z, so they survive the face
        // culling SetUp turns on.
        const float square[18] = {-0.25f, -0.25f, 0, 0.25f, -0.25f, 0, 0.25f, 0.25f, 0,
                                  -0.25f, -0.25f, 0, 0.25f, 0.25f, 0, -0.25f, 0.25f, 0};
        // One texture coordinate per corner, in the same order as the positions, so the texture
        // spans the square once.
        const float uv[12] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
        std::vector<float> positions;
        std::vector<float> normals;
        std::vector<float> texCoords;
        mesh = new KesMesh(&model);
        for (int r = 0; r < ranges; ++r) {
            positions.insert(positions.end(), square, square + 18);
            texCoords.insert(texCoords.end(), uv, uv + 12);
            for (int v = 0; v < 6; ++v) {
                normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
            }
            mesh->rangeStarts.push_back(2 * r);
            mesh->rangeCounts.push_back(2);
        }
        model.meshes.push_back(mesh);
        model.faceCount = 2 * ranges;
        model.texturedFaceCount = 2 * ranges;
        model.positionsBuffer = upload(positions);
        model.normalsBuffer = upload(normals);
        model.texCoordsBuffer = upload(texCoords);
        // The constructor runs inside the test body, after SetUp has installed the counter, so the
        // upload bind of the positions buffer is counted and normally gives 1 here.
        uploadBinds = arrayBufferBinds[model.positionsBuffer];
    }

    // Only the three buffers are deleted here.
    ~SquareModel()
    {
        GLuint buffers[3] = {model.positionsBuffer, model.normalsBuffer, model.texCoordsBuffer};
        glDeleteBuffersARB(3, buffers);
    }

    // Leaves the new buffer bound to GL_ARRAY_BUFFER_ARB; draws start from the cache state that
    // SetUp reset, not from this binding.
    static GLuint upload(const std::vector<float>& data)
    {
        GLuint name = 0;
        glGenBuffersARB(1, &name);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
        glBufferDataARB(GL_ARRAY_BUFFER_ARB, data.size() * sizeof(float), data.data(), GL_STATIC_DRAW_ARB);
        return name;
    }

    // Example: after one upload bind and two draw binds the counter holds 3, and this returns 2.
    int bindsSoFar()
    {
        return arrayBufferBinds[model.positionsBuffer] - uploadBinds;
    }
};

class ModelDrawing : public ::testing::Test {
protected:
    // Sets a 64-pixel orthographic view of -2..2 on x and y, resets the model-view and texture
    // matrices, and draws in plain white with depth test and texturing off, so every drawn copy
    // shows as a white square.
    void SetUp() override
    {
        ensureGlContext();
        glViewport(0, 0, kPixels, kPixels);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-kHalfWorld, kHalfWorld, -kHalfWorld, kHalfWorld, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        // Culling stays on, so a square drawn with the wrong winding or from the wrong side leaves
        // no pixels.
        glEnable(GL_CULL_FACE);
        glAlphaFunc(GL_EQUAL, 0.0f);  // the game's start-up alpha test
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glColor3f(1, 1, 1);
        // Resets the bound-model cache, so each test's first draw must bind its buffers; the cache
        // test expects gBoundModelId to be 0 after this call.
        invalidateBufferBinding();
        // glBindBufferARB resolves to GLEW's __glewBindBufferARB, so the real pointer must be
        // saved before the entry is replaced, or the counter would call itself.
        realBindBuffer = glBindBufferARB;
        arrayBufferBinds.clear();
        __glewBindBufferARB = countingBindBuffer;
    }

    void TearDown() override
    {
        // Restored first, so the unbind below is not counted and later tests call the real
        // function.
        __glewBindBufferARB = realBindBuffer;
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        // Clears the global texture list the batch tests set, so no later test draws through a
        // list that has gone out of scope.
        gBatchTextureList = nullptr;
    }

    // Maps world to window as pixel = (coordinate + 2) / 4 × 64, e.g. x = -1 → 16 and x = 1 → 48.
    // glFinish makes sure the draws have landed before the read. Red above 128 means a white
    // square covers that pixel.
    static bool drawnAt(float x, float y)
    {
        glFinish();
        unsigned char rgba[4] = {0, 0, 0, 0};
        int px = static_cast<int>((x + kHalfWorld) / (2 * kHalfWorld) * kPixels);
        int py = static_cast<int>((y + kHalfWorld) / (2 * kHalfWorld) * kPixels);
        glReadPixels(px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return rgba[0] > 128;
    }

    static void clearPicture() { glClear(GL_COLOR_BUFFER_BIT); }
};

// A still texture of one colour; for a mask the alpha repeats the red.
std::unique_ptr<KesTexture> plainTexture(unsigned char red, unsigned char alpha)
{
    KesImage image;
    image.allocate(4, 4, GL_RGBA, GL_RGBA);
    for (int i = 0; i < 16; ++i) {
        unsigned char* p = image.pixels + 4 * i;
        p[0] = red;
        p[1] = 255;
        p[2] = 255;
        p[3] = alpha;
    }
    return std::make_unique<KesTexture>(image);
}

// One material holding range 0 of the given mesh, masked by texture 1 and batched under texture 0.
// The constructor also installs the list for every texture batch and turns texturing on.
struct TexturedScene {
    KesTextureList textures;
    KesMaterial material;
    KesTextureBatch batch{0};

    // Texture 0 is the colour, texture 1 the mask.
    TexturedScene(KesMesh* mesh, unsigned char maskRed)
    {
        // release hands raw pointers to the list.
        textures.push_back(plainTexture(255, 255).release());
        textures.push_back(plainTexture(maskRed, maskRed).release());
        material.addMeshRange(mesh, 0);
        material.setMaskTexture(1);
        batch.addMaterial(&material);
        KesTextureBatch::setTextureList(&textures);
        glEnable(GL_TEXTURE_2D);
    }
};

}  // namespace

TEST_F(ModelDrawing, OneViewDrawsTheFirstInstanceSplitScreenEveryInstanceAtItsFrame)
{
    SquareModel square;
    // Keys are at frame 0 (origin) and frame 10 (one unit up), so an instance at frame 10 is drawn
    // one unit higher than one at frame 0.
    KesKeyframeNode node;  // one unit up by frame 10
    const float start[3] = {0, 0, 0};
    const float up[3] = {0, 1, 0};
    node.addPositionKey(start, 0);
    node.addPositionKey(up, 10);
    square.mesh->setKeyframeNode(&node);
    KesInstance first(&square.model);
    KesInstance second(&square.model);
    first.drawTransform->setTranslation(-1, -1, 0);
    second.drawTransform->setTranslation(1, -1, 0);
    second.frame = 10.0f;
    square.model.instances = {&first, &second};

    // The one-view draw shows the first instance only: (-1,-1) is filled, and the second instance
    // is found neither at its frame-10 place (1,0) nor at its frame-0 place (1,-1).
    square.mesh->drawRange(0);
    EXPECT_TRUE(drawnAt(-1, -1));
    EXPECT_FALSE(drawnAt(1, 0));
    EXPECT_FALSE(drawnAt(1, -1));

    clearPicture();
    // The view draw shows every instance at its own frame: the second moves from (1,-1) up to
    // (1,0).
    square.mesh->drawRange(0, 1);
    EXPECT_TRUE(drawnAt(-1, -1));
    EXPECT_TRUE(drawnAt(1, 0));
    EXPECT_FALSE(drawnAt(1, -1));
}

TEST_F(ModelDrawing, PlacedAndCollectibleCopiesFollowTheirFlagsPerView)
{
    SquareModel square;
    KesPlacedObject placed(&square.model);
    KesActionObject beer(&square.model);
    placed.transform.setTranslation(-1, 0, 0);
    beer.transform.setTranslation(1, 0, 0);
    square.model.placedObjects = {&placed};
    square.model.actionObjects = {&beer};

    struct Case {
        int flag1;
        int flag2;
        int view;  // -1: the one-view draw
        bool drawn;
    };
    // In the shown cases view 0 follows the first flag, view 1 the second, and the one-view draw
    // the first. View 7 is checked only with both flags set.
    const Case cases[] = {
        {1, 0, 0, true}, {1, 0, 1, false}, {0, 1, 0, false}, {0, 1, 1, true}, {0, 0, 0, false},
        {0, 0, 1, false}, {1, 1, 1, true}, {1, 0, -1, true}, {0, 1, -1, false}, {1, 1, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flag1 << c.flag2 << " view " << c.view);
        // The placed copy and the collectible take the same flags, so both squares must show or
        // hide together.
        placed.near1 = static_cast<unsigned char>(c.flag1);
        placed.near2 = static_cast<unsigned char>(c.flag2);
        beer.visible1 = c.flag1;
        beer.visible2 = c.flag2;
        clearPicture();
        if (c.view < 0) {
            square.mesh->drawRange(0);
        } else {
            square.mesh->drawRange(0, c.view);
        }
        EXPECT_EQ(drawnAt(-1, 0), c.drawn);
        EXPECT_EQ(drawnAt(1, 0), c.drawn);
    }
}

TEST_F(ModelDrawing, BatchesDrawTheFirstInstanceInOneViewAndEveryInstanceInASplitView)
{
    SquareModel square;
    KesInstance first(&square.model);
    KesInstance second(&square.model);
    first.drawTransform->setTranslation(-1, 0, 0);
    second.drawTransform->setTranslation(1, 0, 0);
    square.model.instances = {&first, &second};
    KesTextureList textures;
    textures.push_back(plainTexture(255, 255).release());
    KesTextureBatch::setTextureList(&textures);
    KesMaterial material;
    material.addMeshRange(square.mesh, 0);
    KesTextureBatch textureBatch(0);
    textureBatch.addMaterial(&material);
    KesMaterialBatch materialBatch(&material);

    // The textured pass goes through the texture batch and the untextured pass through the
    // material batch; both must show the second instance only when a view is given.
    for (bool textured : {true, false}) {
        SCOPED_TRACE(textured);
        textured ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
        for (int view : {-1, 0, 1}) {
            SCOPED_TRACE(view);
            clearPicture();
            if (textured) {
                view < 0 ? textureBatch.draw() : textureBatch.draw(view);
            } else {
                view < 0 ? materialBatch.draw() : materialBatch.draw(view);
            }
            EXPECT_TRUE(drawnAt(-1, 0));
            EXPECT_EQ(drawnAt(1, 0), view >= 0);
        }
    }
    // Texturing is left off as SetUp set it, for the tests that follow.
    glDisable(GL_TEXTURE_2D);
}

TEST_F(ModelDrawing, MaskedMaterialDrawsOnlyPlacedCopiesThroughItsCutOut)
{
    SquareModel square;
    KesInstance rider(&square.model);
    KesPlacedObject placed(&square.model);
    KesActionObject beer(&square.model);
    beer.visible1 = beer.visible2 = 1;
    rider.drawTransform->setTranslation(-1, 0, 0);
    beer.transform.setTranslation(1, 0, 0);
    square.model.instances = {&rider};
    square.model.placedObjects = {&placed};
    square.model.actionObjects = {&beer};

    // Only a mask red of exactly 0 lets the placed copy at the origin through; 1 already cuts it
    // out like 255 does. The instance at -1 and the collectible at +1 never show through a masked
    // material.
    for (unsigned char maskRed : {0, 1, 255}) {
        SCOPED_TRACE(int(maskRed));
        // Rebuilt for each mask value, so each pass installs its own texture list and masked
        // material.
        TexturedScene scene(square.mesh, maskRed);
        for (int view : {-1, 0, 1}) {
            clearPicture();
            if (view < 0) {
                scene.batch.draw();
            } else {
                scene.batch.draw(view);
            }
            EXPECT_EQ(drawnAt(0, 0), maskRed == 0);
            EXPECT_FALSE(drawnAt(-1, 0));
            EXPECT_FALSE(drawnAt(1, 0));
        }
        // The mask path hands back texture unit 0 and leaves unit 1's
        // texturing and coordinates off, with culling on and the alpha test
        // off again. Unit 0 keeps its coordinates: the cache lets the next
        // plain material of this model draw without binding again.
        GLint unit = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &unit);
        EXPECT_EQ(unit, GL_TEXTURE0_ARB);
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &unit);
        EXPECT_EQ(unit, GL_TEXTURE0_ARB);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        glClientActiveTextureARB(GL_TEXTURE1_ARB);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        glClientActiveTextureARB(GL_TEXTURE0_ARB);
        glActiveTextureARB(GL_TEXTURE1_ARB);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        glActiveTextureARB(GL_TEXTURE0_ARB);
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(ModelDrawing, BuffersAreBoundOncePerRunOfOneModel)
{
    SquareModel a(2);
    SquareModel b;
    KesPlacedObject copyOfA(&a.model);
    KesPlacedObject secondCopyOfA(&a.model);
    KesPlacedObject copyOfB(&b.model);
    a.model.placedObjects = {&copyOfA, &secondCopyOfA};
    b.model.placedObjects = {&copyOfB};

    // Range 0 in one view and range 1 in view 1 of the same model bind its buffers once, and the
    // cache then records that model's id.
    a.mesh->drawRange(0);
    a.mesh->drawRange(1, 1);
    EXPECT_EQ(a.bindsSoFar(), 1);
    EXPECT_EQ(gBoundModelId, a.model.id);

    // Switching to b binds b's buffers. Coming back to a binds it once for its two ranges, so a's
    // count goes from 1 to 2.
    b.mesh->drawRange(0);
    a.mesh->drawRange(0);
    a.mesh->drawRange(1);
    EXPECT_EQ(b.bindsSoFar(), 1);
    EXPECT_EQ(a.bindsSoFar(), 2);

    // Invalidating clears the recorded id, so a's next draw binds again (count 3).
    invalidateBufferBinding();
    EXPECT_EQ(gBoundModelId, 0);
    a.mesh->drawRange(0);
    EXPECT_EQ(a.bindsSoFar(), 3);

    // A model with no copy in this view binds nothing.
    copyOfB.near1 = 0;
    // b has no copy left in the one-view draw, so its count stays at 1.
    b.mesh->drawRange(0);
    EXPECT_EQ(b.bindsSoFar(), 1);

    // A masked material binds on both units every time, even with the
    // model's buffers already bound.
    TexturedScene scene(a.mesh, 0);
    scene.batch.draw();
    scene.batch.draw();
    // Each of the two masked draws binds a's positions buffer once more, taking its count from 3
    // to 5 despite the cache.
    EXPECT_EQ(a.bindsSoFar(), 5);
}

TEST_F(ModelDrawing, MaskedMaterialSharedByTwoModelsDrawsEachFromItsOwnBuffers)
{
    SquareModel a;
    SquareModel b;
    KesPlacedObject copyOfA(&a.model);
    KesPlacedObject copyOfB(&b.model);
    copyOfA.transform.setTranslation(-1, 0, 0);
    copyOfB.transform.setTranslation(1, 0, 0);
    a.model.placedObjects = {&copyOfA};
    b.model.placedObjects = {&copyOfB};
    TexturedScene scene(a.mesh, 0);
    // The same masked material now holds ranges from two models, and each copy must come from its
    // own model's buffers: b's positions buffer is bound exactly once.
    scene.material.addMeshRange(b.mesh, 0);
    scene.batch.draw();
    EXPECT_TRUE(drawnAt(-1, 0));
    EXPECT_TRUE(drawnAt(1, 0));
    EXPECT_EQ(b.bindsSoFar(), 1);
}

TEST_F(ModelDrawing, TextureMatrixIsResetOnlyAfterAnAnimationWithMatrixSteps)
{
    SquareModel square;
    KesPlacedObject placed(&square.model);
    square.model.placedObjects = {&placed};
    KesTextureList textures;
    textures.push_back(plainTexture(255, 255).release());
    KesTextureAnimation animation;
    animation.frames = {0};
    animation.translateSteps.push_back({0.5f, 0.0f, 0.0f});
    // The free setTextureList and the batch's own list are both set to the same textures; the free
    // one is cleared again at the end of the test.
    setTextureList(&textures);
    KesTextureBatch::setTextureList(&textures);
    KesMaterial material;
    material.addMeshRange(square.mesh, 0);
    KesTextureBatch batch(0);
    batch.addMaterial(&material);

    // The texture matrix is preset to a scale of 2 before each draw. Without matrix steps m[0]
    // stays 2; with them the draw resets the matrix to identity, so m[0] is 1. m[12] of 0 shows
    // the 0.5 translate step is not left behind.
    for (bool steps : {false, true}) {
        SCOPED_TRACE(steps);
        animation.hasTransform = steps;
        // Attached on each pass and detached before the textures go out of scope.
        textures[0]->animation = &animation;
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(2, 2, 2);
        glMatrixMode(GL_MODELVIEW);
        batch.draw(1);
        float m[16];
        glGetFloatv(GL_TEXTURE_MATRIX, m);
        EXPECT_FLOAT_EQ(m[0], steps ? 1.0f : 2.0f);
        EXPECT_FLOAT_EQ(m[12], 0.0f);
    }
    textures[0]->animation = nullptr;
    setTextureList(nullptr);
}

// The local draw uses the frame-0 key (-1,1,0) less the pivot's 0.5 on y, which puts the square at
// (-1,0.5). The all-ranges draw ignores the node and draws the stored vertices about the origin.
TEST_F(ModelDrawing, LocalDrawPosesTheMeshAtFrameZeroAllRangesDrawItAsStored)
{
    SquareModel square;
    KesKeyframeNode node;
    const float first[3] = {-1, 1, 0};
    const float later[3] = {1, 1, 0};
    const float pivot[3] = {0, 0.5f, 0};
    node.addPositionKey(first, 0);
    node.addPositionKey(later, 10);
    node.setPivot(pivot);
    square.mesh->setKeyframeNode(&node);
    // Binds explicitly, because neither draw below binds through the cache.
    square.model.bindBuffers();

    square.mesh->drawLocal();
    EXPECT_TRUE(drawnAt(-1, 0.5f));
    EXPECT_FALSE(drawnAt(0, 0));

    clearPicture();
    square.mesh->drawAllRanges();
    EXPECT_TRUE(drawnAt(0, 0));
    EXPECT_FALSE(drawnAt(-1, 0.5f));
    EXPECT_EQ(gBoundModelId, 0);  // neither draw touches the cache
}

TEST(MeshFaces, FlaggedFacesAreTurnedOthersReported)
{
    KesMesh mesh;
    // Sizes the face array to 3 faces of 4 entries each before the copy writes 12 values.
    mesh.setFaceCount(3);
    // Four entries per face: three vertex indices and a fourth value. Faces 0 and 2 carry 7 there
    // and come back with their indices reversed, e.g. {0,1,2} becomes {2,1,0}. Face 1 carries 6,
    // is left as it was, and the output is the single line "1".
    const uint16_t faces[12] = {0, 1, 2, 7, 3, 4, 5, 6, 6, 7, 8, 7};
    std::copy(faces, faces + 12, mesh.faces.begin());
    testing::internal::CaptureStdout();
    mesh.flipFlaggedFaces();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1\n");
    const uint16_t expected[12] = {2, 1, 0, 7, 3, 4, 5, 6, 8, 7, 6, 7};
    EXPECT_TRUE(std::equal(expected, expected + 12, mesh.faces.begin()));
}
