// Snow drawn with GL: a burst in front of the camera, the growth of a quad
// over its life and after a burst, point sprites that ignore the particle's
// alpha, and the state the draw leaves behind.

#include "KesBufferBinding.h"
#include "KesParticleSystem.h"
#include "KesTexture.h"
#include "TestSupport.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Each test sets up an 800 x 600 perspective view with the race's fixed GL state, builds a
// particle system on the game's snowflake texture, fills its quad or sprite pool, draws it and
// counts bright pixels read back from the framebuffer. The global point-sprite flag picks the quad
// or sprite path, so the fixture saves it in SetUp and restores it in TearDown. A draw has to
// follow filling the pool, and litPixels reads only what the last draw left.
const int kWidth = 800;
const int kHeight = 600;
const float kBackground[3] = {0.04f, 0.05f, 0.12f};

class ParticleDrawTest : public testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The aspect 1.3333 matches 800 / 600, and the near plane of 1 keeps particles 50 to 60
        // away well inside the frustum.
        gluPerspective(45.0, 1.3333, 1.0, 2000.0);
        glMatrixMode(GL_MODELVIEW);
        // The race's fixed state; the passes before the snow leave culling off.
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
        glClearColor(kBackground[0], kBackground[1], kBackground[2], 1.0f);
        // Saved here because tests flip the shared flag; TearDown puts it back.
        savedFlag = gPointSpritesSupported;
        snow = std::make_unique<KesParticleSystem>(
            (gameDataDir() + "/data/textures/snowflake.bmp").c_str(), &textures);
    }

    void TearDown() override
    {
        snow.reset();
        gPointSpritesSupported = savedFlag;
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }

    // The camera at eye looking along -z.
    void drawFrom(const float eye[3])
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        // The target lies one unit along -z with +y up, so the view matches the viewDirection and
        // up vectors passed to draw.
        gluLookAt(eye[0], eye[1], eye[2], eye[0], eye[1], eye[2] - 1.0f, 0.0, 1.0, 0.0);
        snow->draw(&viewDirection, &up, &viewDirection);
    }

    // Pixels brighter than the background by a clear margin.
    int litPixels()
    {
        std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
        // Rows are packed with no padding, so the read fills exactly width * height * 3 bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        int lit = 0;
        for (size_t i = 0; i < rgb.size(); i += 3)
            lit += rgb[i] + rgb[i + 1] + rgb[i + 2] > 240 ? 1 : 0;
        return lit;
    }

    // One white quad (or sprite) in the pool, in slot 0.
    void placeOne(KesParticlePool& pool, float life, const std::array<float, 3>& position, float alpha = 1.0f)
    {
        // Resetting to the full capacity empties the ring, so take hands back slot 0.
        pool.reset(pool.capacity);
        const int slot = pool.take();
        pool.life[slot] = life;
        pool.position[slot] = position;
        pool.colour[slot] = {1.0f, 1.0f, 1.0f, alpha};
    }

    ScratchDir scratch;
    KesTextureList textures;
    std::unique_ptr<KesParticleSystem> snow;
    KesVector viewDirection{0.0f, 0.0f, -1.0f};
    KesVector up{0.0f, 1.0f, 0.0f};
    bool savedFlag = false;
};

TEST_F(ParticleDrawTest, ABurstFillsTheViewWithSnowAgainstTheDark)
{
    gPointSpritesSupported = false;
    // A fixed seed makes the burst's random spread, and so the pixel count, repeat from run to
    // run.
    std::srand(3);
    const float eye[3] = {0.0f, 20.0f, 0.0f};
    // The first update marks the unused slots dead before the burst; at speed 100 the burst throws
    // 7 * 100 / 20 = 35 quads, and the second update of 0.35 ages them without killing any.
    snow->update(0.35f, 0.0f, 0.0f);
    snow->emitBurst(eye, &viewDirection, 100.0f);
    snow->update(0.35f, 0.0f, 0.0f);
    ASSERT_EQ(snow->quads.liveCount(), 35);
    drawFrom(eye);
    saveFramebufferPng(testOutputDir() + "/snow-burst.png", kWidth, kHeight);
    const int lit = litPixels();
    // Between 24000 and 432000 of the 480000 pixels must be lit.
    EXPECT_GT(lit, kWidth * kHeight / 20);
    EXPECT_LT(lit, kWidth * kHeight * 9 / 10);
    EXPECT_EQ(readTextFile("err.txt"), "");
}

TEST_F(ParticleDrawTest, QuadsGrowWithAgeAndAfterABurst)
{
    gPointSpritesSupported = false;
    const float eye[3] = {0.0f, 0.0f, 0.0f};
    placeOne(snow->quads, 3.0f, {0.0f, -8.0f, -60.0f});
    drawFrom(eye);
    const int fresh = litPixels();
    saveFramebufferPng(testOutputDir() + "/snow-quad-new.png", kWidth, kHeight);
    ASSERT_GT(fresh, 100);

    struct Case {
        float life;
        bool big;
        float areaRatio;  // against a new small quad
    };
    // Twice as large at the end of its life; a burst widens every quad by 2
    // and heightens it by 1.6.
    const Case cases[] = {{0.02f, false, 4.0f}, {3.0f, true, 3.2f}, {0.02f, true, 12.8f}};
    for (const Case& c : cases) {
        placeOne(snow->quads, c.life, {0.0f, -8.0f, -60.0f});
        snow->bigQuads = c.big;
        drawFrom(eye);
        EXPECT_NEAR(float(litPixels()) / fresh, c.areaRatio, c.areaRatio * 0.12f)
            << "life " << c.life << " big " << c.big;
    }
    saveFramebufferPng(testOutputDir() + "/snow-quad-old-big.png", kWidth, kHeight);
}

TEST_F(ParticleDrawTest, SpritesShowOnlyWithTheCapabilityAndIgnoreTheirAlpha)
{
    if (!glewIsSupported("GL_ARB_point_sprite GL_ARB_point_parameters"))
        GTEST_SKIP() << "no point sprites on this driver";
    glPointSize(40.0f);
    glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
    const float eye[3] = {0.0f, 0.0f, 0.0f};
    // A life of -20 leaves the quad dead, while the sprite has alpha 0 but must still show.
    placeOne(snow->quads, -20.0f, {0.0f, 0.0f, -50.0f});
    placeOne(snow->sprites, 30.0f, {0.0f, 0.0f, -50.0f}, 0.0f);

    gPointSpritesSupported = false;
    drawFrom(eye);
    // With the flag off the sprites are skipped and the only quad is dead, so nothing is lit.
    EXPECT_EQ(litPixels(), 0);

    gPointSpritesSupported = true;
    drawFrom(eye);
    EXPECT_GT(litPixels(), 50);
    // The sprite pass must switch point sprites off again when it finishes.
    EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE_ARB));
    // The point size goes back to 1 so later tests draw with the default.
    glPointSize(1.0f);
}

TEST_F(ParticleDrawTest, QuadsShowWhateverTheCullingAndLeaveItAsFound)
{
    gPointSpritesSupported = false;
    placeOne(snow->quads, 3.0f, {0.0f, 0.0f, -50.0f});
    const float eye[3] = {0.0f, 0.0f, 0.0f};
    for (bool culling : {false, true}) {
        if (culling)
            glEnable(GL_CULL_FACE);
        drawFrom(eye);
        EXPECT_GT(litPixels(), 100) << "culling " << culling;
        // The draw may show quads with culling on but must leave the flag as it found it.
        EXPECT_EQ(bool(glIsEnabled(GL_CULL_FACE)), culling);
    }
    // Returns culling to the fixture's state.
    glDisable(GL_CULL_FACE);
}

TEST_F(ParticleDrawTest, LeavesTheStateTheRestOfTheFrameExpects)
{
    gPointSpritesSupported = false;
    placeOne(snow->quads, 3.0f, {0.0f, 0.0f, -50.0f});
    // Set nonzero so the test can see that the draw clears it to 0.
    gBoundModelId = 5;
    // Lighting is off going in, yet the draw must leave it on.
    glDisable(GL_LIGHTING);
    const float eye[3] = {0.0f, 0.0f, 0.0f};
    drawFrom(eye);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    GLint mode = 0, buffer = -1;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_MODULATE);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &buffer);
    EXPECT_EQ(buffer, 0);
    EXPECT_EQ(gBoundModelId, 0);
}

TEST_F(ParticleDrawTest, LookingStraightDownStillDrawsTheSnow)
{
    gPointSpritesSupported = false;
    placeOne(snow->quads, 3.0f, {0.0f, -60.0f, 0.0f});
    KesVector down(0.0f, -1.0f, 0.0f);
    KesVector north(0.0f, 0.0f, -1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    // Up is -z because +y would be parallel to the view straight down.
    gluLookAt(0, 0, 0, 0, -1, 0, 0, 0, -1);
    snow->draw(&down, &north);
    EXPECT_GT(litPixels(), 100);
}

}  // namespace
