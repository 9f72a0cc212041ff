// The shadows of the race frames on the generated course: the ghost's
// yellow highlight in a ghost race, both players' stencil shadows in each
// half of the split screen, and pictures of the shadows for people to look
// at (the rider's, the trees' baked into the course, the beers').

#include "KesActionObject.h"
#include "KesGhostTrack.h"
#include "RaceGameFixture.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = FramePixels::kWidth;
constexpr int kHeight = FramePixels::kHeight;

// Yellow over the bluish-white snow: red well above blue.
bool yellowish(const FramePixels& frame, int x, int y)
{
    const unsigned char* p = frame.at(x, y);
    return p[0] > 150 && p[0] - p[2] > 50;
}

}  // namespace

class RaceShadowsTest : public RaceGameTest {
protected:
    static void countDown()
    {
        for (int i = 0; i < 60 && !rider(0)->racing; ++i)
            step();
        ASSERT_TRUE(rider(0)->racing);
    }
    // A ghost of two records, standing `aside` units beside player 1's
    // figure for the whole race.
    static void ghostBesidePlayer(float aside)
    {
        float matrix[16];
        std::copy_n(rider(0)->drawTransform->glMatrix(), 16, matrix);
        matrix[12] += aside;
        KesGhostTrack& ghost = game->ghost;
        ghost.records.clear();
        for (float time : {0.0f, 100000.0f}) {
            ghost.records.push_back(time);
            ghost.records.insert(ghost.records.end(), matrix, matrix + 16);
        }
        ghost.count = 2;
        ghost.current = 0;
        ghost.clock = 0.0f;
    }
    static int yellowPixels()
    {
        const FramePixels frame;
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                count += yellowish(frame, x, y);
        return count;
    }
};

TEST_F(RaceShadowsTest, TheGhostIsTintedYellowOnlyInAGhostRace)
{
    game->mouseX = 400;
    game->mouseY = 200;
    game->startGhostRace();
    countDown();
    for (int i = 0; i < 30; ++i)
        step();  // the countdown's last message is gone
    ghostBesidePlayer(12.0f);
    while (glGetError() != GL_NO_ERROR) {
    }
    // The clock stands still: both frames show the same moment.
    drawFrame();
    drawFrame();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const int withGhost = yellowPixels();
    saveFramebufferPng(testOutputDir() + "/race-ghost.png", kWidth, kHeight);
    // The highlight leaves depth on with less-or-equal and lighting and
    // texturing on for the shadow pass after it.
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_LEQUAL);

    game->ghostMode = false;
    drawFrame();
    const int withoutGhost = yellowPixels();
    game->ghostMode = true;
    std::printf("yellow pixels: %d with the ghost, %d without\n", withGhost, withoutGhost);
    // The ghost figure is about as big on screen as the rider (some
    // thousand pixels); the clock's digits and the HUD show in both.
    EXPECT_GT(withGhost - withoutGhost, 500);
}

TEST_F(RaceShadowsTest, EachHalfOfTheSplitScreenShowsBothPlayersShadows)
{
    game->mouseX = 400;
    game->mouseY = 200;
    game->startSplitRace();
    for (int i = 0; i < 60 && !rider(0)->racing; ++i) {
        now += kTenth;
        game->updateSplitRace();
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    drawFrame();
    drawFrame();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    saveFramebufferPng(testOutputDir() + "/split-race-shadows.png", kWidth, kHeight);
    // The stencil keeps the counts of the last half drawn, player 2's (the
    // upper one): its own figure's shadow and player 1's, 30 units beside.
    const FramePixels frame;
    std::vector<int> columns(kWidth, 0);
    for (int y = kHeight / 2; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            columns[size_t(x)] += frame.marked(x, y);
    std::vector<int> clusters;  // marked pixels of each run of marked columns
    for (int x = 0; x < kWidth; ++x) {
        if (columns[size_t(x)] == 0)
            continue;
        if (x == 0 || columns[size_t(x) - 1] == 0)
            clusters.push_back(0);
        clusters.back() += columns[size_t(x)];
    }
    int big = 0;
    for (int pixels : clusters)
        big += pixels > 100;
    EXPECT_EQ(big, 2) << clusters.size() << " runs of marked columns";
}

// For people to look at: the rider's shadow on the snow, beside a beer's and
// a tree's baked into the course. (It asserts only a clean GL state: the
// shadows themselves are measured by the tests above and by the terrain's.)
TEST_F(RaceShadowsTest, ARaceFrameShowsEveryKindOfShadow)
{
    // The beer with a tree closest beside it.
    const KesPlacedObject* tree = nullptr;
    float closest = 1e9f;
    for (KesActionObject* candidate : game->beers.objects) {
        const KesVector at = candidate->transform.getTranslation();
        for (const KesPlacedObject* placed : game->models[4]->placedObjects) {
            const float dx = placed->position[0] - at.x;
            const float dz = placed->position[2] - at.z;
            const float distance = dx * dx + dz * dz;
            if (distance < closest) {
                closest = distance;
                tree = placed;
            }
        }
    }
    ASSERT_NE(tree, nullptr);
    game->mouseX = 400;
    game->mouseY = 285;
    game->startSingleRace();
    countDown();
    for (int i = 0; i < 30; ++i)
        step();  // the countdown's last message is gone
    // Heading across the light, so the camera behind the rider does not
    // look along it (and straight onto the shadows' backs).
    const float x = tree->position[0] + 60.0f;
    const float z = tree->position[2] - 60.0f;
    place(0, x, 5.0f, z);
    rider(0)->direction.set(-0.7071f, 0.0f, 0.7071f);
    rider(0)->speed = 1.0f;
    step();
    game->messages.messages.clear();  // no jump grade for the move
    while (glGetError() != GL_NO_ERROR) {
    }
    drawFrame();
    drawFrame();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    saveFramebufferPng(testOutputDir() + "/race-shadows.png", kWidth, kHeight);
}
