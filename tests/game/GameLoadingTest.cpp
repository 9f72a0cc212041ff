#include "KesGame.h"
#include "KesMesh.h"
#include "KesObject.h"
#include "KesWorld.h"
#include "TestSupport.h"
#include "Window.h"

#include <AL/alc.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A scratch working directory that sees the generated data set, so the logs
// the loaders write stay out of it.
class GameDirectory : public ScratchDir {
public:
    GameDirectory()
    {
        for (const char* entry : {"data", "02.ogg", "saule_end_2.3DS"})
            fs::create_symlink(fs::path(gameDataDir()) / entry, entry);
    }
};

struct Rgb { int r, g, b; };

Rgb pixelAt(int x, int y)
{
    unsigned char rgb[3] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

std::vector<Rgb> texturePixels(GLuint texture)
{
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<unsigned char> bytes(size_t(width) * size_t(height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, bytes.data());
    std::vector<Rgb> pixels;
    for (size_t i = 0; i + 2 < bytes.size(); i += 3)
        pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
    return pixels;
}

}  // namespace

TEST(GameLoading, EscapeBeforeLoadingReleasesNothingThatIsNotThere)
{
    KesGame game;
    game.quit();
    game.quit();
    // Nothing was made, so nothing was touched (the sanitizer build also
    // checks that no freed or unmade handle was used).
    for (int slot = Pickup; slot <= Horn; ++slot) {
        EXPECT_EQ(game.sounds[slot].source, 0u) << slot;
        EXPECT_EQ(game.sounds[slot].buffer, 0u) << slot;
    }
    EXPECT_FLOAT_EQ(game.raceMusic.getVolume(), 0.0f);
}

TEST(GameLoading, EscapeAfterTheSoundsAreMadeReleasesThemOnce)
{
    GameDirectory directory;
    ensureGlContext();
    KesGame game;
    game.loadStep();
    game.loadStep();
    ASSERT_NE(game.sounds[Pickup].source, 0u);
    game.quit();
    // Every source, both streams and the device are closed.
    for (const KesSoundSource& sound : game.sounds)
        EXPECT_EQ(sound.source, 0u);
    EXPECT_FLOAT_EQ(game.raceMusic.getVolume(), 0.0f);
    EXPECT_EQ(game.raceMusic.file, nullptr);
    EXPECT_EQ(game.menuMusic.file, nullptr);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    game.quit();
    EXPECT_EQ(readTextFile("err.txt"), "");
}

TEST(GameLoading, StepsLoadInOrderBehindAProgressScreenThenShowTheMenu)
{
    GameDirectory directory;
    ensureGlContext();
    glViewport(0, 0, 800, 600);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    setFixedGlState();
    KesGame game;

    game.loadStep();
    ASSERT_EQ(game.loadingStep, 1);
    EXPECT_EQ(game.state, Loading);
    ASSERT_GE(game.loadScreenTexture, 0);
    saveFramebufferPng(testOutputDir() + "/loading-step-0.png", 800, 600);
    // The picture fills the middle; the bar starts at its left edge and,
    // after the first step, reaches x = 1/11 of the way (about 0.09).
    const Rgb picture = pixelAt(400, 300);
    EXPECT_GT(picture.r + picture.g + picture.b, 60);
    const Rgb barStart = pixelAt(260, 88);
    EXPECT_GT(barStart.b, 200);
    EXPECT_LT(barStart.r, 40);
    const Rgb pastBar = pixelAt(520, 88);
    EXPECT_LT(pastBar.b, 100);

    testing::internal::CaptureStdout();
    while (game.state == Loading)
        game.loadStep();
    const std::string progress = testing::internal::GetCapturedStdout();

    EXPECT_EQ(game.loadingStep, 23);
    EXPECT_EQ(game.state, Menu);
    EXPECT_EQ(progress,
              "object_1 ....\nobject_3 ....\nobject_0 ....\nobject_6 ....\nobject_4 ....\n"
              "object_2 ....\nobject_7 ....\nobject_8 ....\nobject_9 ....\nobject_5 ....\ncalcBrothers ....\n"
              "world ....\nbeers ....\ncreateShadowTexture ....\nprojection ....\nscene loaded ....\n");
    ASSERT_EQ(game.models.size(), 10u);
    for (size_t i = 0; i < game.models.size(); ++i)
        EXPECT_FALSE(game.models[i]->meshes.empty()) << "model " << i;
    // Edge lists only for the models that cast shadow volumes.
    for (size_t i = 0; i < game.models.size(); ++i) {
        const bool castsVolumes = i == 0 || i == 5 || i == 6;
        for (const KesMesh* mesh : game.models[i]->meshes)
            EXPECT_EQ(mesh->hasEdgeList() && !mesh->edgeArray.empty(), castsVolumes && mesh->faceCount > 0)
                << "model " << i;
    }
    // The beer's shadow: a grey silhouette in the middle of white.
    ASSERT_NE(gBeerShadowTexture, 0u);
    EXPECT_TRUE(glIsTexture(gBeerShadowTexture));
    const std::vector<Rgb> beerShadow = texturePixels(gBeerShadowTexture);
    ASSERT_EQ(beerShadow.size(), 512u * 512u);
    EXPECT_EQ(beerShadow.front().r, 255);
    EXPECT_EQ(beerShadow.back().r, 255);
    EXPECT_NEAR(beerShadow[256 * 512 + 256].r, 178, 1);
    EXPECT_TRUE(game.font != nullptr);
    // The course: the generated grid, its buffers and the four terrain textures.
    ASSERT_TRUE(game.world != nullptr);
    EXPECT_EQ(game.world->columns, 80);
    EXPECT_EQ(game.world->rows, 66);
    EXPECT_NE(game.world->stripVertexBuffer, 0u);
    EXPECT_NE(game.world->blendColourBuffer, 0u);
    ASSERT_EQ(game.world->terrainTextures.size(), 4u);
    for (int index : game.world->terrainTextures)
        EXPECT_NE(game.textures[index]->glName, 0u);
    // The scenery's shadows baked into the terrain.
    EXPECT_NE(game.world->shadowTexture, 0u);
    EXPECT_NE(game.world->shadowTexCoordBuffer, 0u);
    ASSERT_TRUE(game.sky != nullptr);
    EXPECT_EQ(game.sky->faces.size(), 6u);
    EXPECT_NE(game.sky->displayList, 0u);
    ASSERT_TRUE(game.snow != nullptr);
    EXPECT_NE(game.snow->quadBuffer, 0u);
    EXPECT_NE(game.textures[game.snow->texture]->glName, 0u);
    EXPECT_NEAR(game.lightDirection.y, 0.7071f, 1e-4f);
    EXPECT_NEAR(game.lightDirection.z, -0.7071f, 1e-4f);
    EXPECT_NE(game.lightList, 0u);
    EXPECT_EQ(readTextFile("err.txt"), "");
}
