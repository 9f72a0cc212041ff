// The one-player race on the generated course: the game loaded from the
// default data set (needs a display), driven by a fake clock stepped in
// tenths of a second and by the key table.

#include "KesActionObject.h"
#include "KesRaceRules.h"
#include "RaceGameFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class SingleRaceTest : public RaceGameTest {
protected:
    void SetUp() override
    {
        RaceGameTest::SetUp();
        game->highscores.table.clear();
    }

    static int64_t left() { return game->deadline[0] - now; }

    static bool queued(const std::string& text)
    {
        for (const auto& item : game->font->queue)
            if (item->text == text)
                return true;
        return false;
    }
    static void startAndCountDown()
    {
        game->startSingleRace();
        for (int i = 0; i < 60 && !rider(0)->racing; ++i)
            step();
        ASSERT_TRUE(rider(0)->racing);
    }
    // Just before the finish line, heading straight for it, until it is won.
    static void rideOverTheFinish()
    {
        KesWorld& world = *game->world;
        const float x = world.startPosition[0];
        rider(0)->transform.setTranslation(x, world.getHeight(x, finishZ() - 20.0f) + 6.0f, finishZ() - 20.0f);
        rider(0)->direction.set(0.0f, 0.0f, 1.0f);
        rider(0)->speed = 30.0f;
        for (int i = 0; i < 5 && game->racePhase == int(RacePhase::Running); ++i)
            step();
    }
};

// A rider that holds "faster" and steers: toward the next beer ahead, or,
// without one, toward the lowest point of the course a little way down.
struct ScriptedRider {
    KesGame& game;
    bool chaseBeers;

    bool turnsLeftToward(const KesVector& heading, const KesVector& wanted) const
    {
        KesVector turned = heading;
        turned.rotateY(5.0f);  // what the left key does
        return turned.dot(wanted) > heading.dot(wanted);
    }

    void target(const KesVector& at, float& x, float& z) const
    {
        if (chaseBeers) {
            float best = 1e9f;
            for (KesActionObject* beer : game.beers.objects) {
                const KesVector b = beer->transform.getTranslation();
                const float ahead = b.z - at.z;
                if (beer->active && ahead > 30.0f && ahead < 500.0f && std::fabs(b.x - at.x) < ahead &&
                    ahead < best) {
                    best = ahead;
                    x = b.x;
                    z = b.z;
                }
            }
            if (best < 1e9f)
                return;
        }
        const KesWorld& world = *game.world;
        z = std::min(at.z + 250.0f, (world.rows - 2) * world.cellSizeZ);
        float lowest = 1e9f;
        for (float cx = 3 * world.cellSizeX; cx < (world.columns - 4) * world.cellSizeX; cx += 25.0f) {
            const float h = const_cast<KesWorld&>(world).getHeight(cx, z);
            if (h < lowest) {
                lowest = h;
                x = cx;
            }
        }
    }

    void steer()
    {
        KesInstance* mount = game.models[0]->instances[0];
        const KesVector at = mount->transform.getTranslation();
        float x = at.x, z = at.z + 100.0f;
        target(at, x, z);
        KesVector wanted(x - at.x, 0.0f, z - at.z);
        wanted.normalize();
        KesVector heading(mount->direction.x, 0.0f, mount->direction.z);
        heading.normalize();
        const bool aligned = heading.dot(wanted) > std::cos(3.0f * 0.0174533f);
        const bool left = !aligned && turnsLeftToward(heading, wanted);
        game.keys[97] = left;
        game.keys[100] = !aligned && !left;
        game.keys[119] = true;
    }
};

struct RideResult {
    int state;
    int secondsLeftAtFinish;
    int beersTaken;
    float seconds;
};

}  // namespace

TEST_F(SingleRaceTest, LoadingMadeTwoFiguresTheCamerasAndTheHud)
{
    // Each figure is a mount of model 0 with a rider of models 5 and 6 on
    // its draw transform, scaled to 0.08, at the start.
    ASSERT_EQ(game->models[0]->instances.size(), 2u);
    const KesVector start(game->world->startPosition);
    for (unsigned p = 0; p < 2; ++p) {
        KesInstance* mount = game->models[0]->instances[p];
        EXPECT_EQ(game->models[5]->instances.at(p)->drawTransform, mount->drawTransform);
        EXPECT_EQ(game->models[6]->instances.at(p)->drawTransform, mount->drawTransform);
        EXPECT_NEAR(mount->drawTransform->scale()->x, 0.08f, 1e-6f);
        EXPECT_EQ(game->cameras[p]->target, mount);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(game->models[5]->center[i], game->models[0]->center[i]);
        EXPECT_EQ(game->models[6]->center[i], game->models[0]->center[i]);
    }
    EXPECT_EQ(game->models[0]->instances[1]->transform.getTranslation().z, start.z);
    EXPECT_GE(gHudSpeedTexture, 0);
    EXPECT_GE(gHudGaugeOverlayTexture, 0);
    EXPECT_EQ(gHudFont, game->font.get());
}

TEST_F(SingleRaceTest, StartPlacesTheRiderAndTheCountdownShowsOneTwoThreeGo)
{
    now += 12345;
    game->startSingleRace();
    EXPECT_EQ(game->state, Race);
    EXPECT_EQ(game->racePhase, 0);
    EXPECT_FALSE(game->ghostMode);
    EXPECT_TRUE(game->sounds[Start].isPlaying());
    EXPECT_EQ(game->deadline[0] - game->lastFrameTime, 1000000);
    EXPECT_EQ(game->lastFrameTime, now);
    // The start heading is taken as it stands: length sqrt 2.
    EXPECT_EQ(rider(0)->direction.x, -1.0f);
    EXPECT_EQ(rider(0)->direction.z, 1.0f);
    EXPECT_FLOAT_EQ(rider(0)->speed, 10.0f);
    const KesVector start(game->world->startPosition);
    EXPECT_EQ(position(0).x, start.x);
    EXPECT_EQ(position(0).z, start.z);
    EXPECT_EQ(rider(0)->drawTransform->getTranslation().x, start.x);

    const int64_t started = now;
    std::vector<std::string> shown;
    int64_t goAt = 0;
    while (!rider(0)->racing && now - started < 60 * kTenth) {
        const size_t before = game->messages.messages.size();
        step();
        for (const std::string& text : messageTexts(before))
            shown.push_back(text + "@" + std::to_string((now - started) / kTenth));
        if (rider(0)->racing)
            goAt = now;
        // Nothing moves during the countdown.
        EXPECT_EQ(position(0).z, start.z);
    }
    // Tenths after the start: a step is taken by the first update after its
    // moment and shown by the next one.
    EXPECT_EQ(shown, (std::vector<std::string>{"1@12", "2@21", "3@30", "GO@39"}));
    EXPECT_TRUE(rider(0)->started);
    EXPECT_EQ(game->deadline[0] - goAt, 15000000);
    EXPECT_EQ(game->racePhase, int(RacePhase::Running));
    step();
    EXPECT_EQ(game->huds[0].secondsLeft, 14);
    EXPECT_GT(position(0).z, start.z);  // under way
}

TEST_F(SingleRaceTest, TheOtherStartsPlaceTheirRiders)
{
    game->startSplitRace();
    EXPECT_EQ(game->state, SplitRace);
    EXPECT_FLOAT_EQ(game->honkLockout, 30.0f);
    EXPECT_TRUE(gHonkAllowed[0] && gHonkAllowed[1]);
    const KesVector first = position(0);
    const KesVector second = game->models[0]->instances[1]->transform.getTranslation();
    EXPECT_FLOAT_EQ(first.x - second.x, 30.0f);
    EXPECT_FLOAT_EQ(first.x, game->world->startPosition[0] + 15.0f);
    EXPECT_EQ(game->models[0]->instances[1]->drawTransform->getTranslation().x, second.x);
    EXPECT_FLOAT_EQ(game->models[0]->instances[1]->speed, 10.0f);
    EXPECT_EQ(game->deadline[0] - game->lastFrameTime, 1000000);

    game->state = Menu;
    game->huds[0].setLost();
    game->startGhostRace();
    EXPECT_EQ(game->state, Race);
    EXPECT_TRUE(game->ghostMode);
    EXPECT_EQ(game->huds[0].state, HudState::Lost);  // the ghost start keeps the HUD
    EXPECT_EQ(position(0).x, game->world->startPosition[0]);
}

TEST_F(SingleRaceTest, TheCourseCanBeWonAndTheBeersAreWorthTheirTime)
{
    RideResult results[2] = {};
    for (int run = 0; run < 2; ++run) {
        const bool chaseBeers = run == 0;
        startAndCountDown();
        if (!chaseBeers)
            for (KesActionObject* beer : game->beers.objects)
                beer->active = 0;
        ScriptedRider scripted{*game, chaseBeers};
        const int64_t go = now;
        int beersBefore = 0;
        for (KesActionObject* beer : game->beers.objects)
            beersBefore += beer->active != 0;
        RideResult& result = results[run];
        result.secondsLeftAtFinish = -99;
        float highestAboveGround = -1e9f;
        float lowestAboveGround = 1e9f;
        for (int i = 0; i < 1200 && game->state == Race && rider(0)->racing; ++i) {
            scripted.steer();
            step();
            const KesVector at = position(0);
            const float aboveGround = at.y - game->world->getHeight(at.x, at.z);
            highestAboveGround = std::max(highestAboveGround, aboveGround);
            lowestAboveGround = std::min(lowestAboveGround, aboveGround);
            if (game->racePhase == int(RacePhase::Won) && result.secondsLeftAtFinish == -99) {
                result.secondsLeftAtFinish = int(left() / 1000000);
                result.seconds = float(now - go) / 1e6f;
                int beersAfter = 0;
                for (KesActionObject* beer : game->beers.objects)
                    beersAfter += beer->active != 0;
                result.beersTaken = beersBefore - beersAfter;
            }
        }
        if (game->state == Race && rider(0)->racing)
            step();  // the update after the finish decides
        result.state = game->state;
        // The probe sphere (radius 5) slides on the snow, jumps a little and
        // never sinks into the ground.
        EXPECT_GT(lowestAboveGround, 2.0f);
        EXPECT_LT(highestAboveGround, 120.0f);
        std::printf("height above the ground %.1f .. %.1f\n", lowestAboveGround, highestAboveGround);
        std::printf("%s: %s, %d s left after %.1f s, %d beers, end z %.0f of %.0f\n",
                    chaseBeers ? "rider chasing the beers" : "rider down the middle, no beers",
                    result.state == NameEntry ? "won" : "not won", result.secondsLeftAtFinish, result.seconds,
                    result.beersTaken, position(0).z, (game->world->rows - 2) * game->world->cellSizeZ);
        TearDown();
        SetUp();
    }
    EXPECT_EQ(results[0].state, NameEntry);
    EXPECT_GE(results[0].secondsLeftAtFinish, 1);
    EXPECT_GT(results[0].beersTaken, 0);
}

TEST_F(SingleRaceTest, AWinWithAPlaceAsksForTheNameWithTheSecondsLeft)
{
    startAndCountDown();
    rideOverTheFinish();
    ASSERT_EQ(game->racePhase, int(RacePhase::Won));
    EXPECT_TRUE(queued("You Win!"));  // more than 10 s were left
    const int64_t leftAtFinish = left();
    EXPECT_FALSE(game->sounds[Win].isPlaying());
    step();
    EXPECT_EQ(game->state, NameEntry);
    EXPECT_EQ(game->score, (leftAtFinish - kTenth) / 1000000);
    EXPECT_TRUE(game->sounds[Win].isPlaying());
    EXPECT_TRUE(rider(0)->racing);  // a won race never clears it
}

TEST_F(SingleRaceTest, AWinWithoutAPlaceGoesStraightToTheTable)
{
    for (int i = 0; i < 5; ++i)
        game->highscores.add(1000, "best");
    startAndCountDown();
    KesWorld& world = *game->world;
    const float x = world.startPosition[0];
    rider(0)->transform.setTranslation(x, world.getHeight(x, finishZ() - 10.0f) + 6.0f, finishZ() - 10.0f);
    rider(0)->direction.set(0.0f, 0.0f, 1.0f);
    for (int i = 0; i < 5 && game->state == Race; ++i)
        step();
    EXPECT_EQ(game->state, Highscores);
    EXPECT_FALSE(game->sounds[Win].isPlaying());
    EXPECT_EQ(game->huds[0].state, HudState::Racing);  // reset for the next race
}

TEST_F(SingleRaceTest, OutOfTimeLosesThenTheRiderCoastsAndSpaceReturnsToTheMenu)
{
    startAndCountDown();
    game->keys[32] = true;  // Space while racing does nothing
    step();
    EXPECT_EQ(game->state, Race);
    game->keys[32] = false;
    // Less than a second left: lost, whatever the finish.
    now = game->deadline[0] - 1000000;
    step();
    EXPECT_EQ(game->racePhase, int(RacePhase::Lost));
    EXPECT_FALSE(rider(0)->racing);
    EXPECT_TRUE(rider(0)->started);
    EXPECT_EQ(game->huds[0].state, HudState::Lost);
    EXPECT_TRUE(game->sounds[Lost].isPlaying());
    EXPECT_FALSE(game->sounds[Lose].isPlaying());
    EXPECT_FLOAT_EQ(game->raceMusic.getVolume(), 0.0f);

    // Coasting slows by 0.5 a tenth; the figure stays put once at 0.5 or less.
    rider(0)->speed = 1.0f;
    step();
    EXPECT_FLOAT_EQ(rider(0)->speed, 0.5f);
    const KesVector drawn = rider(0)->drawTransform->getTranslation();
    step();
    EXPECT_EQ(rider(0)->drawTransform->getTranslation().z, drawn.z);
    EXPECT_EQ(game->state, Race);

    game->cameras[0]->yaw = 33.0f;
    game->keys[32] = true;
    step();
    EXPECT_EQ(game->state, Menu);
    EXPECT_EQ(game->huds[0].state, HudState::Racing);
    EXPECT_EQ(game->cameras[0]->yaw, 0.0f);
}

TEST_F(SingleRaceTest, AnEmptyGaugeKnocksTheRiderOutAndItLiesStill)
{
    startAndCountDown();
    step();
    game->huds[0].gauge = -1.0f;  // as if a tree had taken the last energy
    step();
    EXPECT_TRUE(rider(0)->knockedOut);
    EXPECT_FALSE(rider(0)->racing);
    EXPECT_EQ(game->racePhase, int(RacePhase::Lost));
    EXPECT_TRUE(game->sounds[Lose].isPlaying());
    EXPECT_FALSE(game->sounds[Lost].isPlaying());
    EXPECT_EQ(game->huds[0].state, HudState::Lost);
    const KesVector lying = position(0);
    for (int i = 0; i < 5; ++i)
        step();
    EXPECT_EQ(position(0).x, lying.x);
    EXPECT_EQ(position(0).z, lying.z);
    EXPECT_EQ(game->state, Race);
    game->keys[32] = true;
    step();
    EXPECT_EQ(game->state, Menu);
}

TEST_F(SingleRaceTest, ABeerDuringTheCountdownAddsFiveSecondsToTheNextStep)
{
    game->startSingleRace();
    ASSERT_FALSE(game->beers.objects.empty());
    KesActionObject* beer = game->beers.objects.front();
    const KesVector at = beer->transform.getTranslation();
    rider(0)->transform.setTranslation(at.x, at.y - 10.0f, at.z);
    const int64_t deadline = game->deadline[0];
    const size_t before = game->messages.messages.size();
    step();
    EXPECT_EQ(game->deadline[0], deadline + 5000000);
    EXPECT_EQ(messageTexts(before), (std::vector<std::string>{"+5"}));
    EXPECT_TRUE(game->sounds[Pickup].isPlaying());
    EXPECT_EQ(beer->active, 0);
    EXPECT_EQ(game->racePhase, 0);  // the first step now waits 5 s longer
}

TEST_F(SingleRaceTest, RidingIntoATreeCostsEnergy)
{
    startAndCountDown();
    ASSERT_FALSE(game->models[4]->placedObjects.empty());
    const KesPlacedObject* tree = game->models[4]->placedObjects.front();
    const float x = tree->position[0];
    const float z = tree->position[2] - 25.0f;
    rider(0)->transform.setTranslation(x, game->world->getHeight(x, z) + 5.0f, z);
    rider(0)->direction.set(0.0f, 0.0f, 1.0f);
    rider(0)->speed = 10.0f;
    for (int i = 0; i < 10; ++i)
        step();
    EXPECT_LT(game->huds[0].gauge, 100.0f);
    EXPECT_TRUE(rider(0)->racing);
}

TEST_F(SingleRaceTest, TheSceneryProbeIsMadeOnceAndMoved)
{
    startAndCountDown();
    step();
    ASSERT_NE(game->sceneryProbe, nullptr);
    dGeomID probe = game->sceneryProbe;
    for (int i = 0; i < 20; ++i)
        step();
    EXPECT_EQ(game->sceneryProbe, probe);
    const dReal* at = dGeomGetPosition(probe);
    EXPECT_NEAR(at[2], position(0).z, 1e-3);
}

TEST_F(SingleRaceTest, RaceKeysAnimateTheRiderHonkAndReturnToTheStart)
{
    startAndCountDown();
    for (int i = 0; i < 10; ++i)
        step();
    KesInstance* firstRider = game->models[5]->instances[0];
    game->keyDown('s');
    EXPECT_EQ(firstRider->clip, 0);
    game->keyUp('s');
    EXPECT_EQ(firstRider->clip, 1);
    game->keyDown('y');
    EXPECT_TRUE(game->sounds[Horn].isPlaying());
    EXPECT_EQ(firstRider->clip, 3);
    EXPECT_EQ(game->models[6]->instances[0]->clip, 1);
    game->keyUp('y');
    game->sounds[Horn].playing = false;
    game->keyDown('y');  // again and again in a one-player race
    EXPECT_TRUE(game->sounds[Horn].isPlaying());
    game->keyUp('y');

    game->keyDown('n');
    EXPECT_EQ(position(0).z, game->world->startPosition[2]);
    EXPECT_FLOAT_EQ(rider(0)->speed, 10.0f);
    EXPECT_EQ(game->lastFrameTime, now);
    game->keyUp('n');

    // The middle button shows the terrain as lines while it is held.
    game->mouseButton(1, 0);
    EXPECT_TRUE(game->world->wireframe);
    EXPECT_EQ(gTerrainWireframe, 1);
    game->mouseButton(1, 1);
    EXPECT_FALSE(game->world->wireframe);
    EXPECT_EQ(gTerrainWireframe, 0);
}

TEST_F(SingleRaceTest, RaceFramesDrawTheCourseWithoutGlErrors)
{
    game->mouseX = 400;
    game->mouseY = 300;
    game->startSingleRace();
    while (glGetError() != GL_NO_ERROR) {
    }
    for (int frame = 0; frame < 45; ++frame) {
        now += kTenth;
        game->keys[119] = rider(0)->racing;
        drawFrame();
        if (frame == 14)
            saveFramebufferPng(testOutputDir() + "/race-countdown.png", 800, 600);
    }
    saveFramebufferPng(testOutputDir() + "/race-under-way.png", 800, 600);
    // A beer ahead: spinning over its shadow-less spot on the snow.
    const KesVector beer = game->beers.objects.front()->transform.getTranslation();
    const float behind = beer.z - 150.0f;
    rider(0)->transform.setTranslation(beer.x, game->world->getHeight(beer.x, behind) + 5.0f, behind);
    rider(0)->direction.set(0.0f, 0.0f, 1.0f);
    rider(0)->speed = 5.0f;
    drawFrame();
    drawFrame();
    saveFramebufferPng(testOutputDir() + "/race-beer-ahead.png", 800, 600);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The picture: snow in the lower half, the clock's blue digits at the top.
    const FramePixels frame;
    std::vector<int> lower;
    for (int y = 0; y < 300; y += 4)
        for (int x = 0; x < 800; x += 4)
            lower.push_back(frame.brightness(x, y));
    std::nth_element(lower.begin(), lower.begin() + lower.size() / 2, lower.end());
    EXPECT_GT(lower[lower.size() / 2], 450);
    int blue = 0;
    for (int y = 510; y < 590; ++y)
        for (int x = 310; x < 615; ++x)
            blue += frame.at(x, y)[2] > 200 && frame.at(x, y)[0] < 100;
    EXPECT_GT(blue, 80 * 305 / 10);
    std::printf("lower half median brightness %d, %d blue clock pixels\n", lower[lower.size() / 2], blue);
    EXPECT_TRUE(rider(0)->racing);
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
}

namespace {

int median(std::vector<int> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Where the shadow pass left a stencil count, and how bright those pixels
// are against the unshadowed ones around them.
struct ShadowArea {
    int pixels = 0;
    int left = FramePixels::kWidth, right = -1, bottom = FramePixels::kHeight, top = -1;
    int shadowed = 0;  // median brightness (r + g + b) of the marked pixels
    int around = 0;    // the same for the unmarked pixels within 40 of them

    explicit ShadowArea(const FramePixels& frame)
    {
        for (int y = 0; y < FramePixels::kHeight; ++y)
            for (int x = 0; x < FramePixels::kWidth; ++x)
                if (frame.marked(x, y)) {
                    ++pixels;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    bottom = std::min(bottom, y);
                    top = std::max(top, y);
                }
        std::vector<int> in, out;
        for (int y = std::max(0, bottom - 40); y <= std::min(FramePixels::kHeight - 1, top + 40); ++y)
            for (int x = std::max(0, left - 40); x <= std::min(FramePixels::kWidth - 1, right + 40); ++x)
                (frame.marked(x, y) ? in : out).push_back(frame.brightness(x, y));
        shadowed = median(in);
        around = median(out);
    }
};

}  // namespace

TEST_F(SingleRaceTest, TheRidersShadowDarkensTheSnowInBothStencilForms)
{
    game->mouseX = 400;
    game->mouseY = 150;  // the camera looks down on the rider
    startAndCountDown();
    for (int i = 0; i < 10; ++i)
        step();
    // Frames of one moment (the clock stands still; the first frame after an
    // update still moves the view a little): as the player sees it, and
    // with the h view of the volumes.
    auto drawView = [](bool showVolumes) {
        gShowShadowVolumes = showVolumes;
        drawFrame();
        gShowShadowVolumes = false;
    };
    const bool twoSided = GLEW_EXT_stencil_two_side && GLEW_EXT_stencil_wrap;
    ASSERT_TRUE(twoSided) << "the virtual display has no two-sided stencil";
    for (const bool oneForm : {true, false}) {
        SCOPED_TRACE(oneForm ? "one pass, two-sided stencil" : "two passes");
        gStencilTwoSideSupported = oneForm;
        while (glGetError() != GL_NO_ERROR) {
        }
        drawView(false);
        drawView(false);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const FramePixels frame;
        if (oneForm)
            saveFramebufferPng(testOutputDir() + "/race-rider-shadow.png", 800, 600);
        const ShadowArea shadow(frame);
        // The figure in the middle of the view casts a shadow of a few
        // thousand pixels beside it, on the snow, at 0.7 of its brightness.
        EXPECT_GT(shadow.pixels, 500);
        EXPECT_LT(shadow.pixels, 20000);
        EXPECT_LT(std::abs((shadow.left + shadow.right) / 2 - 400), 120);
        EXPECT_LT(std::abs((shadow.bottom + shadow.top) / 2 - 300), 120);
        EXPECT_GT(shadow.around, 500);  // snow
        EXPECT_NEAR(float(shadow.shadowed) / float(shadow.around), 0.7f, 0.08f);
        // The state the frame leaves: depth on with writes and less-or-equal,
        // no blending or stencil test, culling off after the one-pass form.
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        GLint depthFunc = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        EXPECT_EQ(depthFunc, GL_LEQUAL);
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_TRUE(depthWrites);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GLboolean(!oneForm));
        // The clock's digits drawn after the pass are glyphs, not blocks.
        int blue = 0;
        for (int y = 510; y < 590; ++y)
            for (int x = 310; x < 615; ++x) {
                const unsigned char* p = frame.at(x, y);
                blue += p[2] > 200 && p[0] < 100;
            }
        // (With texturing left off they are solid blue blocks: 87 %.)
        EXPECT_GT(blue, 80 * 305 / 10);
        EXPECT_LT(blue, 80 * 305 / 2);

        // The h view shows the volumes' sides in the one-pass form only.
        // (The snow moves between two frames, so only the shadow is compared.)
        drawView(true);
        const FramePixels shown;
        int changed = 0;
        for (int y = shadow.bottom; y <= shadow.top; ++y)
            for (int x = shadow.left; x <= shadow.right; ++x)
                changed += frame.marked(x, y) && std::abs(shown.brightness(x, y) - frame.brightness(x, y)) > 30;
        if (oneForm) {
            saveFramebufferPng(testOutputDir() + "/race-shadow-volumes-shown.png", 800, 600);
            EXPECT_GT(changed, shadow.pixels / 2);
        } else {
            EXPECT_LT(changed, shadow.pixels / 20);
        }
        // Lighting and texturing come back as they were.
        glEnable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        game->drawShadowVolumes();
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        std::printf("%s: %d pixels in shadow at %d of %d brightness, %d changed by the h view\n",
                    oneForm ? "one pass" : "two passes", shadow.pixels, shadow.shadowed, shadow.around, changed);
    }
    gStencilTwoSideSupported = false;
}

// Keys polled by the race update: a press let go before the update still
// counts in it, once; a held key keeps counting.
TEST_F(SingleRaceTest, AKeyTappedBetweenTwoUpdatesCountsOnceInTheNext)
{
    startAndCountDown();
    gGravityOn = false;
    const float x = game->world->startPosition[0];
    const float z = game->world->startPosition[2] + 150.0f;
    ASSERT_FALSE(treeWithin(x, z, 120.0f));
    auto hoverHeadingAlongZ = [&] {
        place(0, x, 60.0f, z);  // in the air: only the keys turn it
        rider(0)->direction.set(0.0f, 0.0f, 1.0f);
        rider(0)->speed = 0.0f;
    };
    auto heading = [] { return std::atan2(rider(0)->direction.x, rider(0)->direction.z) * 57.29578f; };

    hoverHeadingAlongZ();
    game->keyDown('a');
    game->keyUp('a');
    step();
    EXPECT_NEAR(heading(), 8.0f, 0.05f);  // one tenth of steering
    step();
    EXPECT_NEAR(heading(), 8.0f, 0.05f);  // and no more

    hoverHeadingAlongZ();
    game->keyDown('a');  // held over two updates
    step();
    step();
    game->keyUp('a');
    EXPECT_NEAR(heading(), 16.0f, 0.05f);

    // Tapped twice between two updates: still one press.
    hoverHeadingAlongZ();
    for (int i = 0; i < 2; ++i) {
        game->keyDown('a');
        game->keyUp('a');
    }
    step();
    EXPECT_NEAR(heading(), 8.0f, 0.05f);
}

// With the keyboard's auto-repeat on, w held across the finish and k pressed
// as the race ends keep arriving as key-downs on the name screen: they type
// nothing until they have been let go and pressed again.
TEST_F(SingleRaceTest, KeysHeldAtTheFinishTypeNothingIntoTheName)
{
    startAndCountDown();
    game->keyDown('w');
    rideOverTheFinish();
    ASSERT_EQ(game->racePhase, int(RacePhase::Won));
    game->keyDown('k');
    step();
    ASSERT_EQ(game->state, NameEntry);
    game->playerName.clear();
    for (int repeat = 0; repeat < 12; ++repeat) {
        game->keyDown('w');
        game->keyDown('k');
    }
    EXPECT_EQ(game->playerName, "");
    game->keyUp('w');
    game->keyDown('w');  // pressed after the screen appeared
    game->keyDown('w');
    EXPECT_EQ(game->playerName, "w");
    game->keyUp('k');
    game->keyDown('k');
    game->keyUp('k');
    EXPECT_EQ(game->playerName, "wk");
    game->keyUp('w');
}

// Space on the ground asks for a jump that is made in the next update with
// ground contact; the landing after a long flight is graded.
TEST_F(SingleRaceTest, SpaceJumpsFromTheGroundAndALongFlightIsPraised)
{
    startAndCountDown();
    gGravityOn = false;
    const float x = game->world->startPosition[0];
    const float z = game->world->startPosition[2] + 150.0f;
    ASSERT_FALSE(treeWithin(x, z, 120.0f));
    auto ride = [&](float aboveGround) {
        place(0, x, aboveGround, z);
        rider(0)->direction.set(0.0f, 0.0f, 1.0f);
        rider(0)->speed = 10.0f;
        silenceSounds();
    };

    ride(60.0f);  // pressed in the air: the request waits
    game->keyDown(32);
    step();
    EXPECT_EQ(gJumpRequest[0], 1);
    EXPECT_FALSE(game->sounds[Jump].isPlaying());
    ride(3.0f);  // the next update with contact jumps
    step();
    EXPECT_EQ(gJumpRequest[0], 2);
    EXPECT_TRUE(game->sounds[Jump].isPlaying());
    EXPECT_GT(rider(0)->direction.y, 0.3f);  // heading tilted up
    ride(3.0f);  // still held: no second jump
    step();
    EXPECT_FALSE(game->sounds[Jump].isPlaying());
    game->keyUp(32);
    step();
    EXPECT_EQ(gJumpRequest[0], 0);

    // A landing 300 units from the last contact: squared 90000.
    ride(3.0f);
    rider(0)->speed = 1.0f;
    const KesVector takeOff(x, position(0).y, z - 300.0f);
    game->lastContactPosition[0] = takeOff;
    game->messages.messages.clear();
    step();
    ASSERT_EQ(messageTexts(0), (std::vector<std::string>{"NICE JUMP"}));
    const KesMessage& praise = *game->messages.messages.front();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(praise.startColour[i], i == 1 ? 1.0f : 0.0f);
        EXPECT_EQ(praise.endColour[i], i == 1 ? 1.0f : 0.0f);
    }
    EXPECT_EQ(praise.startSize, 60);
    EXPECT_EQ(praise.endSize, 80);
    EXPECT_TRUE(game->sounds[Praise].isPlaying());
    EXPECT_EQ(game->lastContactPosition[0].z, position(0).z);
    EXPECT_EQ(game->lastContactPosition[0].x, position(0).x);

    // The next contact is one update's travel away: no praise.
    silenceSounds();
    game->messages.messages.clear();
    step();
    EXPECT_EQ(messageTexts(0), std::vector<std::string>{});
    EXPECT_FALSE(game->sounds[Praise].isPlaying());
}

// The screens' click rectangles: a left-button release strictly inside acts;
// an edge, a press or the right button does nothing.
TEST_F(SingleRaceTest, ScreenClicksActOnALeftReleaseStrictlyInsideTheirRectangles)
{
    struct Click {
        int screen;
        int x, y;  // text-screen point, origin at the bottom left
        int button, buttonState;
        int state;  // afterwards
        bool ghost;
    };
    const Click clicks[] = {
        {Menu, 201, 501, 0, 1, Race, false},        // Single Game
        {Menu, 599, 549, 0, 1, Race, false},
        {Menu, 200, 525, 0, 1, Menu, false},        // edges
        {Menu, 600, 525, 0, 1, Menu, false},
        {Menu, 400, 500, 0, 1, Menu, false},
        {Menu, 400, 550, 0, 1, Menu, false},
        {Menu, 400, 525, 0, 0, Menu, false},        // a press
        {Menu, 400, 525, 2, 1, Menu, false},        // the right button
        {Menu, 400, 525, 2, 0, Menu, false},
        {Menu, 201, 449, 0, 1, Race, true},         // Ghost Game
        {Menu, 400, 450, 0, 1, Menu, false},
        {Menu, 599, 301, 0, 1, SplitRace, false},   // Split Game
        {Menu, 400, 300, 0, 1, Menu, false},
        {Menu, 201, 249, 0, 1, Highscores, false},  // Highscores
        {Menu, 400, 200, 0, 1, Menu, false},
        {Menu, 320, 125, 0, 1, Menu, false},        // Quit's edges (inside ends the program)
        {Menu, 480, 125, 0, 1, Menu, false},
        {Menu, 400, 150, 0, 1, Menu, false},
        {Highscores, 51, 119, 0, 1, Menu, false},   // Back to Main
        {Highscores, 50, 85, 0, 1, Highscores, false},
        {Highscores, 300, 120, 0, 1, Highscores, false},
        {Highscores, 300, 85, 0, 0, Highscores, false},
        {Highscores, 300, 85, 2, 1, Highscores, false},
        {NameEntry, 599, 51, 0, 1, Highscores, false},  // Save
        {NameEntry, 600, 85, 0, 1, NameEntry, false},
        {NameEntry, 300, 50, 0, 1, NameEntry, false},
        {NameEntry, 300, 85, 0, 0, NameEntry, false},
        {NameEntry, 300, 85, 2, 1, NameEntry, false},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(testing::Message() << c.screen << " at " << c.x << ", " << c.y << " button " << c.button
                                        << " state " << c.buttonState);
        game->state = c.screen;
        game->ghostMode = !c.ghost;
        game->score = 7;
        game->playerName = "ann";
        game->highscores.table.clear();
        game->mouseX = c.x;
        game->mouseY = 600 - c.y;
        testing::internal::CaptureStdout();
        game->mouseButton(c.button, c.buttonState);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(game->state, c.state);
        if (c.state == Race) {
            EXPECT_EQ(game->ghostMode, c.ghost);
        }
        const bool saved = c.screen == NameEntry && c.state == Highscores;
        EXPECT_EQ(game->highscores.table.size(), saved ? 1u : 0u);
        EXPECT_EQ(printed, saved ? "SAVING\n" : "");
    }
}

// Back to Main leaves the table with both HUDs, every beer and both cameras
// as a new race wants them.
TEST_F(SingleRaceTest, BackToMainResetsBothHudsTheBeersAndBothCameras)
{
    game->state = Highscores;
    game->huds[0].setWon();
    game->huds[1].setLost();
    for (KesActionObject* beer : game->beers.objects)
        beer->active = 0;
    game->cameras[0]->yaw = 30.0f;
    game->cameras[1]->yaw = -30.0f;
    game->mouseX = 300;
    game->mouseY = 600 - 85;
    game->mouseButton(0, 1);
    ASSERT_EQ(game->state, Menu);
    EXPECT_EQ(game->huds[0].state, HudState::Racing);
    EXPECT_EQ(game->huds[1].state, HudState::Racing);
    for (const KesActionObject* beer : game->beers.objects)
        EXPECT_NE(beer->active, 0);
    EXPECT_EQ(game->cameras[0]->yaw, 0.0f);
    EXPECT_EQ(game->cameras[1]->yaw, 0.0f);
}
