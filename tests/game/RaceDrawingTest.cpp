// Race frames drawn the fast way and the plain way show the same picture:
// the rider placed along the generated course, the camera behind it, looking
// down, ahead and aside, in the one-player race and in the split race
// (needs a display and the data set; pictures in test-output).

#include "KesActionObject.h"
#include "KesParticleSystem.h"
#include "KesTexture.h"
#include "KesTextureAnimation.h"
#include "RaceGameFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Difference {
    size_t differing = 0;
    int largest = 0;
};

Difference compare(const FramePixels& fast, const FramePixels& plain)
{
    Difference difference;
    for (size_t i = 0; i < fast.rgb.size(); i += 3) {
        int pixel = 0;
        for (size_t c = 0; c < 3; ++c)
            pixel = std::max(pixel, std::abs(int(fast.rgb[i + c]) - int(plain.rgb[i + c])));
        difference.differing += pixel > 0;
        difference.largest = std::max(difference.largest, pixel);
    }
    return difference;
}

// Pixels tinted yellow (red and green well above blue), as the ghost is,
// outside the speed gauge's corner.
size_t yellowPixels(const FramePixels& frame)
{
    size_t yellow = 0;
    for (int y = 0; y < FramePixels::kHeight; ++y)
        for (int x = 0; x < FramePixels::kWidth; ++x) {
            const unsigned char* p = frame.at(x, y);
            const bool gaugeCorner = x >= 600 && y < 150;
            yellow += !gaugeCorner && p[0] > p[2] + 60 && p[1] > p[2] + 60;
        }
    return yellow;
}

// A place on the course and where the mouse puts the camera.
struct Shot {
    const char* name;
    float across, along;  // fractions of the course's width and length
    float mouseX, mouseY;
};

const Shot kShots[] = {
    {"start-down", 0.5f, 0.05f, 400.0f, 300.0f},   {"middle-ahead", 0.45f, 0.4f, 400.0f, 200.0f},
    {"middle-aside", 0.55f, 0.55f, 150.0f, 230.0f}, {"back-uphill", 0.5f, 0.7f, 0.0f, 250.0f},
    {"end-ahead", 0.5f, 0.97f, 400.0f, 220.0f},    {"edge-aside", 0.04f, 0.5f, 700.0f, 240.0f},
};

// What a drawn frame moves on its own even while the clock stands still:
// the snow (random numbers), the turning beers and the animated textures
// (a step each bind). Put back before each
// frame, so that both ways draw the same moment.
class RaceMoment {
public:
    explicit RaceMoment(KesGame& game)
        : game(game), sprites(game.snow->sprites), quads(game.snow->quads), alpha(game.snow->alpha),
          tint(game.snow->tint), bigQuads(game.snow->bigQuads), spin(game.beers.spinAngle)
    {
        for (const KesActionObject* beer : game.beers.objects)
            beers.push_back(beer->transform);
        for (const KesTexture* texture : game.textures)
            if (texture != nullptr && texture->animation != nullptr)
                animations.push_back(*texture->animation);
    }
    void restore() const
    {
        game.snow->sprites = sprites;
        game.snow->quads = quads;
        game.snow->alpha = alpha;
        game.snow->tint = tint;
        game.snow->bigQuads = bigQuads;
        for (size_t i = 0; i < beers.size(); ++i)
            game.beers.objects[i]->transform = beers[i];
        game.beers.spinAngle = spin;
        size_t next = 0;
        for (KesTexture* texture : game.textures)
            if (texture != nullptr && texture->animation != nullptr)
                *texture->animation = animations[next++];
        std::srand(22);
    }

private:
    KesGame& game;
    KesParticlePool sprites, quads;
    float alpha, tint;
    bool bigQuads;
    int spin;
    std::vector<KesTransform> beers;
    std::vector<KesTextureAnimation> animations;
};

}  // namespace

class RaceDrawingTest : public RaceGameTest {
protected:
    // Draws each shot with `fast` set and cleared and expects the same
    // picture but for a step of rounding on few pixels.
    static void expectSamePictures(const char* what, bool& fast, bool split)
    {
        const KesWorld& world = *game->world;
        const float width = float(world.columns - 1) * world.cellSizeX;
        const float length = float(world.rows - 1) * world.cellSizeZ;
        for (const Shot& shot : kShots) {
            game->mouseX = int(shot.mouseX);
            game->mouseY = int(shot.mouseY);
            place(0, shot.across * width, 6.0f, shot.along * length);
            place(1, shot.across * width + 40.0f, 3.0f, shot.along * length - 30.0f);
            if (game->ghostMode)
                placeGhost(shot.across * width - 30.0f, shot.along * length + 60.0f);
            game->cameras[0]->follow(game->world);
            game->cameras[1]->follow(game->world);
            fast = true;
            drawFrame();
            const RaceMoment moment(*game);
            moment.restore();
            drawFrame();
            const FramePixels fastFrame;
            saveFramebufferPng(testOutputDir() + "/" + what + "-" + shot.name + ".png", FramePixels::kWidth,
                               FramePixels::kHeight);
            fast = false;
            moment.restore();
            drawFrame();
            const FramePixels plainFrame;
            fast = true;
            if (game->ghostMode) {
                EXPECT_GT(yellowPixels(fastFrame), 30u) << shot.name << ": the ghost is in the picture";
            }
            const Difference difference = compare(fastFrame, plainFrame);
            std::printf("%s %s%s: %zu pixels differ, by at most %d\n", what, shot.name, split ? " (split)" : "",
                        difference.differing, difference.largest);
            EXPECT_LE(difference.largest, 1) << shot.name;
            EXPECT_LT(difference.differing, size_t(FramePixels::kWidth * FramePixels::kHeight / 100)) << shot.name;
        }
    }
    // The shots in a single race, then in a split race.
    static void expectSamePicturesInBothRaces(const char* what, bool& fast)
    {
        for (bool split : {false, true}) {
            startRace(split);
            const std::string name = std::string(what) + (split ? "-split" : "");
            expectSamePictures(name.c_str(), fast, split);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            game->state = Menu;
        }
    }
    // A ghost of many frames, every one the rider's figure as drawn, moved to
    // x, z on the ground: in front of the camera and a little aside in every
    // shot.
    static void placeGhost(float x, float z)
    {
        const float* drawn = rider(0)->drawTransform->glMatrix();
        std::vector<float> at(drawn, drawn + 16);
        at[12] = x;
        at[13] = game->world->getHeight(x, z) + 6.0f;
        at[14] = z;
        game->ghost.records.clear();
        for (int frame = 1; frame <= 1000; ++frame) {
            game->ghost.records.push_back(float(frame));
            game->ghost.records.insert(game->ghost.records.end(), at.begin(), at.end());
        }
        game->ghost.count = 1000;
        game->ghost.current = 0;
    }
    static void startRace(bool split)
    {
        if (split)
            game->startSplitRace();
        else
            game->startSingleRace();
        for (int i = 0; i < 60 && !rider(0)->racing; ++i) {
            now += kTenth;
            if (split)
                game->updateSplitRace();
            else
                game->updateRace();
        }
        ASSERT_TRUE(rider(0)->racing);
        for (int i = 0; i < 30; ++i) {
            now += kTenth;
            split ? game->updateSplitRace() : game->updateRace();
        }
        // The clock stands still from here: every frame shows the same moment.
        gGravityOn = false;
        while (glGetError() != GL_NO_ERROR) {
        }
    }
};

TEST_F(RaceDrawingTest, ShadowPassCutToItsVolumesDrawsTheSamePicture)
{
    expectSamePicturesInBothRaces("shadow-scissor", game->scissorShadowPass);
}

TEST_F(RaceDrawingTest, GhostHighlightCutToTheGhostDrawsTheSamePicture)
{
    game->startGhostRace();
    for (int i = 0; i < 60 && !rider(0)->racing; ++i)
        step();
    ASSERT_TRUE(rider(0)->racing);
    gGravityOn = false;
    expectSamePictures("ghost-scissor", gScissorGhostHighlight, false);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    game->ghost.init();
    game->ghost.freeRecords();
}

TEST_F(RaceDrawingTest, CopiesOutsideTheViewLeftOutDrawsTheSamePicture)
{
    expectSamePicturesInBothRaces("copies-culled", game->cullCopiesOutsideView);
}

TEST_F(RaceDrawingTest, TerrainBlocksOutsideTheViewLeftOutDrawsTheSamePicture)
{
    expectSamePicturesInBothRaces("terrain-blocks", game->world->cullTerrainBlocks);
}
