// The split-screen race on the generated course with a fake clock: contact,
// honks, the two clocks, knock-outs, per-player beers, player 2 and the
// sliding sounds, the after-race, and the split frame's two views.

#include "KesActionObject.h"
#include "KesParticleSystem.h"
#include "KesRaceRules.h"
#include "RaceGameFixture.h"

#include <AL/al.h>

#include <cmath>
#include <cstdio>
#include <vector>

class SplitRaceTest : public RaceGameTest {
protected:
    // The split race's update in place of the one-player one.
    static void step()
    {
        game->font->clear();
        // The clock moves forward before the update, so every deadline and contact time the update
        // compares is against the new moment, one tenth of a second later than the last.
        now += kTenth;
        game->updateSplitRace();
    }
    static void startAndCountDown()
    {
        game->startSplitRace();
        // Up to 60 updates, six seconds, for the countdown to give way; the loop leaves on the
        // first update in which player 1 races.
        for (int i = 0; i < 60 && !rider(0)->racing; ++i)
            step();
        ASSERT_TRUE(rider(0)->racing);
        ASSERT_TRUE(rider(1)->racing);
    }
    // A spot a little down the course, away from the trees.
    static void openGround(float& x, float& z)
    {
        // 150 along the course from the start, with no tree within 120, so riders placed here by
        // the tests meet nothing but each other.
        x = game->world->startPosition[0];
        z = game->world->startPosition[2] + 150.0f;
        ASSERT_FALSE(treeWithin(x, z, 120.0f));
    }
    // Both riders in the air at that offset from each other, moving apart
    // from nothing: no gravity, no ground, no trees.
    static void hover(float x, float z, float dx, float dy, float dz)
    {
        // Both riders sit 60 above the ground at the first spot, with dy lifting only player 2.
        const float y = game->world->getHeight(x, z) + 60.0f;
        rider(0)->transform.setTranslation(x, y, z);
        // The draw transform is set too, so the update and the drawing both start from the placed
        // spot.
        rider(0)->drawTransform->setTranslation(x, y, z);
        rider(1)->transform.setTranslation(x + dx, y + dy, z + dz);
        rider(1)->drawTransform->setTranslation(x + dx, y + dy, z + dz);
    }
    // Counts live particles in both snow pools strictly within reach of a point, comparing squared
    // distances so no square root is needed.
    static int snowNear(const KesVector& at, float reach)
    {
        int n = 0;
        for (const KesParticlePool* pool : {&game->snow->quads, &game->snow->sprites})
            pool->forEachLive([&](int slot) {
                const auto& p = pool->position[size_t(slot)];
                const float dx = p[0] - at.x, dy = p[1] - at.y, dz = p[2] - at.z;
                if (dx * dx + dy * dy + dz * dz < reach * reach)
                    ++n;
            });
        return n;
    }
    static float gainOf(GameSound slot)
    {
        // Reads the gain from the OpenAL source itself, so the check sees what reached the sound
        // device and not only the sound object's own record.
        ALfloat gain = -1.0f;
        alGetSourcef(game->sounds[slot].source, AL_GAIN, &gain);
        return gain;
    }
};

TEST_F(SplitRaceTest, GoStartsBothRidersAndBothClocks)
{
    game->startSplitRace();
    int64_t goAt = 0;
    std::vector<std::string> shown;
    // goAt is overwritten in each update, and the loop stops right after the update that starts
    // the race, so it ends as the moment GO was said.
    for (int i = 0; i < 60 && !rider(0)->racing; ++i) {
        const size_t before = game->messages.messages.size();
        step();
        for (const std::string& text : messageTexts(before))
            shown.push_back(text);
        goAt = now;
        // Checked in every countdown update: the two riders never start in different updates.
        EXPECT_EQ(rider(1)->racing, rider(0)->racing);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "2", "3", "GO"}));
    EXPECT_TRUE(rider(0)->started && rider(1)->started);
    // Deadlines are in microseconds: 15000000 is fifteen seconds from GO for each player.
    EXPECT_EQ(game->deadline[0], goAt + 15000000);
    EXPECT_EQ(game->deadline[1], goAt + 15000000);
    EXPECT_EQ(game->racePhase, int(RacePhase::Running));
    const KesVector start[2] = {position(0), position(1)};
    step();
    // One tenth after GO, 14.9 seconds remain and each HUD shows 14.
    EXPECT_EQ(game->huds[0].secondsLeft, 14);
    EXPECT_EQ(game->huds[1].secondsLeft, 14);
    EXPECT_GT(position(0).z, start[0].z);  // both under way
    EXPECT_GT(position(1).z, start[1].z);
}

TEST_F(SplitRaceTest, RidersStrictlyWithinReachTradeHeadingAndSpeedAndBothPay)
{
    startAndCountDown();
    // Without gravity the hovering riders keep their height, so only contact can change their
    // speed or heading.
    gGravityOn = false;
    float x, z;
    openGround(x, z);
    // Both headings are unit vectors, so the swap can be checked component by component.
    const float first[3] = {0.0f, 0.0f, 1.0f};
    const float second[3] = {0.6f, 0.0f, 0.8f};
    auto touchAt = [&](float dx, float dy, float dz) {
        hover(x, z, dx, dy, dz);
        rider(0)->direction.set(first);
        rider(0)->speed = 10.0f;
        rider(1)->direction.set(second);
        rider(1)->speed = 20.0f;
        step();
    };
    // 10² + 10² + 10² = 300, exactly the reach, which is not strictly within it: nothing changes.
    touchAt(10.0f, 10.0f, 10.0f);  // squared distance 300: out of reach
    EXPECT_FLOAT_EQ(rider(0)->speed, 10.0f);
    EXPECT_FLOAT_EQ(rider(1)->speed, 20.0f);
    EXPECT_FLOAT_EQ(game->huds[0].gauge, 100.0f);
    EXPECT_FLOAT_EQ(game->huds[1].gauge, 100.0f);

    // 17² + 3² + 1² = 289 + 9 + 1 = 299, just inside the reach.
    touchAt(17.0f, 3.0f, 1.0f);  // 299
    // The speeds swap, 10 and 20 trading places.
    EXPECT_FLOAT_EQ(rider(0)->speed, 20.0f);
    EXPECT_FLOAT_EQ(rider(1)->speed, 10.0f);
    // Each takes the other's former heading.
    EXPECT_FLOAT_EQ(rider(0)->direction.x, 0.6f);
    EXPECT_FLOAT_EQ(rider(0)->direction.z, 0.8f);
    EXPECT_FLOAT_EQ(rider(1)->direction.x, 0.0f);
    EXPECT_FLOAT_EQ(rider(1)->direction.z, 1.0f);
    // Each gauge loses |10 − 20| = 10, as contactCharge(10, 20) gives, from the 100 it started
    // with.
    EXPECT_FLOAT_EQ(game->huds[0].gauge, 90.0f);
    EXPECT_FLOAT_EQ(game->huds[1].gauge, 90.0f);
    EXPECT_TRUE(rider(0)->racing && rider(1)->racing);
}

TEST_F(SplitRaceTest, AHonkWaitsForTheLockoutAndLandsAfterItsDelayOnce)
{
    startAndCountDown();
    // Ten updates are one second after GO.
    for (int i = 0; i < 10; ++i)
        step();
    game->keyDown(121);  // 1 s after GO: still locked
    game->keyUp(121);
    EXPECT_FALSE(game->sounds[Horn].isPlaying());
    // A press while locked neither queues a honk nor spends the one honk the race allows.
    EXPECT_FALSE(gHonkPending[0]);
    EXPECT_TRUE(gHonkAllowed[0]);
    // Thirty more updates bring it to four seconds after GO, past the lockout.
    for (int i = 0; i < 30; ++i)
        step();
    ASSERT_LT(game->honkLockout, 0.0f);
    game->keyDown(121);  // 4 s after GO
    game->keyUp(121);
    EXPECT_TRUE(game->sounds[Horn].isPlaying());
    EXPECT_EQ(game->models[5]->instances[0]->clip, 3);
    EXPECT_TRUE(gHonkPending[0]);

    // It lands on the other rider with the distance of that moment.
    gGravityOn = false;
    float x, z;
    openGround(x, z);
    testing::internal::CaptureStdout();
    int landedAfter = 0;
    // The riders are placed again before each update, so whatever update the honk lands in, the
    // distance is 100.
    for (int i = 1; i <= 10 && landedAfter == 0; ++i) {
        hover(x, z, 100.0f, 0.0f, 0.0f);
        const float before = game->huds[1].gauge;
        step();
        if (game->huds[1].gauge != before)
            landedAfter = i;
    }
    std::fflush(stdout);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(landedAfter, 9);  // the first update with the delay below 0
    // honkCharge(100) is −20, so player 2's gauge drops from 100 to 80 while the honker pays
    // nothing.
    EXPECT_FLOAT_EQ(game->huds[1].gauge, 80.0f);
    EXPECT_FLOAT_EQ(game->huds[0].gauge, 100.0f);
    // The charge is printed once, in printf's %f form, when the honk lands.
    EXPECT_EQ(printed, "-20.000000\n");
    EXPECT_FALSE(gHonkPending[0]);

    // Clearing the flag by hand makes a second horn visible if the key were to sound it again.
    game->sounds[Horn].playing = false;
    game->keyDown(121);  // once a race
    game->keyUp(121);
    EXPECT_FALSE(game->sounds[Horn].isPlaying());
    EXPECT_TRUE(rider(0)->racing && rider(1)->racing);
}

TEST_F(SplitRaceTest, AHonkFromNoDistanceKnocksTheOtherRiderOut)
{
    startAndCountDown();
    // 31 updates put the honk past the lockout.
    for (int i = 0; i < 31; ++i)
        step();
    game->keyDown(127);  // player 2 honks
    game->keyUp(127);
    ASSERT_TRUE(gHonkPending[1]);
    gGravityOn = false;
    float x, z;
    openGround(x, z);
    testing::internal::CaptureStdout();
    // Eight updates at 100 apart leave the honk in flight, so the ninth, at no distance, is the
    // one it lands in.
    for (int i = 0; i < 8; ++i) {
        hover(x, z, 100.0f, 0.0f, 0.0f);
        step();
    }
    hover(x, z, 0.0f, 0.0f, 0.0f);
    step();
    std::fflush(stdout);
    // honkCharge(0) is minus infinity, printed as "-inf".
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "-inf\n");
    EXPECT_TRUE(rider(0)->knockedOut);
    EXPECT_FALSE(rider(0)->racing);
    // The knocked-out HUD shows a gauge of 0.1 rather than minus infinity.
    EXPECT_FLOAT_EQ(game->huds[0].gauge, 0.1f);
    EXPECT_EQ(game->huds[0].state, HudState::Lost);
    EXPECT_EQ(game->huds[1].state, HudState::Won);
    EXPECT_TRUE(game->sounds[Lose].isPlaying());
    EXPECT_EQ(game->racePhase, int(RacePhase::Lost));
}

TEST_F(SplitRaceTest, BothPastTheFinishInOneUpdateGivesPlayerTwoTheWin)
{
    startAndCountDown();
    const float x = game->world->startPosition[0];
    for (int p = 0; p < 2; ++p) {
        // Both riders sit two short of the finish, 60 apart sideways, and head straight down the
        // course so both cross in the same update.
        place(p, x + (p == 0 ? -30.0f : 30.0f), 6.0f, finishZ() - 2.0f);
        rider(p)->direction.set(0.0f, 0.0f, 1.0f);
        rider(p)->speed = 30.0f;
    }
    step();
    EXPECT_FALSE(rider(0)->racing);
    EXPECT_FALSE(rider(1)->racing);
    EXPECT_EQ(game->huds[1].state, HudState::Won);  // the second finish is handled last
    EXPECT_EQ(game->huds[0].state, HudState::Lost);
    EXPECT_TRUE(game->sounds[Win].isPlaying());
    EXPECT_EQ(game->racePhase, int(RacePhase::Running));  // only a knock-out sets Lost
    // The race music is silenced once both have finished.
    EXPECT_FLOAT_EQ(game->raceMusic.getVolume(), 0.0f);
}

TEST_F(SplitRaceTest, AClockRunsOutOnlyPastItsDeadlineAndStopsTheOtherRider)
{
    startAndCountDown();
    // The next update's now equals this deadline, and clockRanOut is strict, so the clock has not
    // run out although zero seconds show.
    game->deadline[0] = now + kTenth;  // the next update's moment: not past
    step();
    EXPECT_TRUE(rider(0)->racing && rider(1)->racing);
    EXPECT_EQ(game->huds[0].secondsLeft, 0);
    EXPECT_FALSE(game->sounds[Lost].isPlaying());

    // One microsecond earlier, the deadline is now past when the update compares.
    game->deadline[0] = now + kTenth - 1;
    step();
    EXPECT_TRUE(rider(0)->racing);
    // Player 1's clock running out stops player 2, who is named the winner, as the FirstOutOfTime
    // row of the rules says.
    EXPECT_FALSE(rider(1)->racing);
    EXPECT_EQ(game->huds[0].state, HudState::Lost);
    EXPECT_EQ(game->huds[1].state, HudState::Won);
    EXPECT_TRUE(game->sounds[Lost].isPlaying());
    EXPECT_EQ(game->racePhase, int(RacePhase::Running));
    EXPECT_FLOAT_EQ(game->raceMusic.getVolume(), 0.0f);
}

TEST_F(SplitRaceTest, PlayerTwosClockRunningOutStopsPlayerOne)
{
    startAndCountDown();
    // After the next update now is a tenth past this deadline.
    game->deadline[1] = now;
    step();
    EXPECT_FALSE(rider(0)->racing);
    EXPECT_TRUE(rider(1)->racing);
    EXPECT_EQ(game->huds[0].state, HudState::Won);
    EXPECT_EQ(game->huds[1].state, HudState::Lost);
    EXPECT_TRUE(game->sounds[Lost].isPlaying());
}

TEST_F(SplitRaceTest, KnockingPlayerTwoOutEndsTheRaceThenSpaceReturnsToTheMenu)
{
    startAndCountDown();
    step();
    // A negative gauge is seen in the next update and knocks the rider out.
    game->huds[1].gauge = -1.0f;  // as if a tree had taken the last energy
    step();
    EXPECT_TRUE(rider(1)->knockedOut);
    EXPECT_FALSE(rider(1)->racing);
    EXPECT_TRUE(rider(0)->racing);
    EXPECT_EQ(game->racePhase, int(RacePhase::Lost));
    EXPECT_EQ(game->huds[0].state, HudState::Won);
    EXPECT_EQ(game->huds[1].state, HudState::Lost);
    EXPECT_TRUE(game->sounds[Lose].isPlaying());

    // After the race: player 2 lies still in its snow bursts, player 1 coasts.
    const KesVector lying = position(1);
    const KesVector coasting = position(0);
    for (int i = 0; i < 5; ++i)
        step();
    // The knocked-out rider stays exactly where it fell, while the other keeps moving.
    EXPECT_EQ(position(1).x, lying.x);
    EXPECT_EQ(position(1).z, lying.z);
    EXPECT_NE(position(0).z, coasting.z);
    EXPECT_GT(snowNear(lying, 80.0f), 0);
    EXPECT_EQ(game->state, SplitRace);
    // Space is held in the key table itself, so the next update sees it down and leaves the race.
    game->keys[32] = true;
    step();
    EXPECT_EQ(game->state, Menu);
    EXPECT_EQ(game->huds[0].state, HudState::Racing);
    EXPECT_EQ(game->huds[1].state, HudState::Racing);
}

TEST_F(SplitRaceTest, EachPlayersBeerAddsToItsOwnClockAndRisesInItsOwnHalf)
{
    game->startSplitRace();
    ASSERT_GE(game->beers.objects.size(), 2u);
    const KesVector beers[2] = {game->beers.objects[0]->transform.getTranslation(),
                                game->beers.objects[1]->transform.getTranslation()};
    // Player 2 goes first, so player 1 is still at the start while player 2 takes its beer, and
    // each rider is placed 10 below its own beer.
    for (int p = 1; p >= 0; --p) {
        // The other rider stays at the start.
        rider(p)->transform.setTranslation(beers[p].x, beers[p].y - 10.0f, beers[p].z);
        const int64_t deadlines[2] = {game->deadline[0], game->deadline[1]};
        const size_t before = game->messages.messages.size();
        step();
        // Five seconds, 5000000 microseconds, go to the deadline of the rider that took the beer;
        // the other's deadline stays as it was.
        EXPECT_EQ(game->deadline[p], deadlines[p] + 5000000) << p;
        EXPECT_EQ(game->deadline[1 - p], deadlines[1 - p]) << p;
        ASSERT_EQ(messageTexts(before), (std::vector<std::string>{"+5"})) << p;
        const KesMessage& message = *game->messages.messages.back();
        // The "+5" rises in the taker's own half of the screen, as beerMessageRise gives.
        EXPECT_EQ(message.startY, p == 0 ? 150 : 450);
        EXPECT_EQ(message.endY, p == 0 ? 250 : 550);
        EXPECT_EQ(message.startX, 350);
        EXPECT_EQ(message.endX, 100);
        EXPECT_TRUE(game->sounds[Pickup].isPlaying());
        // Clearing the flag lets the next rider's pickup show as a new sound.
        game->sounds[Pickup].playing = false;
    }
}

TEST_F(SplitRaceTest, OnlyPlayerOneDrivesTheSlidingSoundsButPlayerTwosTrailFollowsIt)
{
    startAndCountDown();
    float x, z;
    openGround(x, z);
    // Player 2 changes sides after the first part, away from its spray.
    auto setUp = [&](float firstAbove, float secondAbove, float side) {
        // Both sides are checked because the second part swaps the riders' sides.
        ASSERT_FALSE(treeWithin(x - side, z, 60.0f));
        ASSERT_FALSE(treeWithin(x + side, z, 60.0f));
        place(0, x - side, firstAbove, z);
        place(1, x + side, secondAbove, z);
        for (int p = 0; p < 2; ++p) {
            rider(p)->direction.set(0.0f, 0.0f, 1.0f);
            rider(p)->speed = 10.0f;
        }
    };

    // Player 2 on the ground, player 1 in the air between trail and silence.
    setUp(60.0f, 3.0f, 150.0f);
    // The loops are stopped at a gain of 0.3, so any start or gain change made by the update
    // shows.
    for (GameSound loop : {SpeedLoop, IceLoop, GrassLoop}) {
        game->sounds[loop].playing = false;
        game->sounds[loop].setGain(0.3f);
    }
    // After the update, now − lastContactTime = 150000 microseconds, 0.15 s with player 1 in the
    // air.
    game->lastContactTime = now + kTenth - 150000;
    const int64_t contactTime = game->lastContactTime;
    step();
    // Player 2's touchdown records its own contact position, but leaves the contact time, which
    // only player 1 moves, alone.
    EXPECT_EQ(game->lastContactPosition[1].x, position(1).x);  // it touched down
    EXPECT_EQ(game->lastContactTime, contactTime);
    for (GameSound loop : {SpeedLoop, IceLoop, GrassLoop}) {
        EXPECT_FALSE(game->sounds[loop].isPlaying()) << loop;
        // With only player 2 on the ground, no sliding loop starts and no gain changes.
        EXPECT_FLOAT_EQ(gainOf(loop), 0.3f) << loop;
    }

    // Player 2 in the air: no trail while player 1 has been off the ground
    // for 0.15 s ...
    setUp(60.0f, 60.0f, -150.0f);
    game->lastContactTime = now + kTenth - 150000;
    step();
    EXPECT_EQ(snowNear(position(1), 60.0f), 0);
    // ... and a trail as soon as player 1 touches the ground.
    setUp(3.0f, 60.0f, -150.0f);
    step();
    // Player 1 touching the ground sets the contact time to this update's now, and player 2's
    // trail starts with it.
    EXPECT_EQ(game->lastContactTime, now);
    EXPECT_GT(snowNear(position(1), 60.0f), 0);
}

TEST_F(SplitRaceTest, SplitFramesDrawTwoViewsWithBothHuds)
{
    game->startSplitRace();
    // Earlier GL errors are drained, so the check after the frames sees only errors these frames
    // made.
    while (glGetError() != GL_NO_ERROR) {
    }
    auto drawFrame = [] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        game->font->clear();
        game->splitRaceFrame();
    };
    for (int frame = 0; frame < 50; ++frame) {
        now += kTenth;
        // Player 1's w and player 2's 8 are held only while each still races.
        game->keys[119] = rider(0)->racing;
        game->keys[56] = rider(1)->racing;
        // Player 1's a, held only in the last frames.
        game->keys[97] = frame > 45;  // player 1 leans
        drawFrame();
    }
    int clocks = 0;
    // Each HUD queues one "km/h", so two show that both HUDs were drawn.
    for (const auto& item : game->font->queue)
        clocks += item->text == "km/h";
    EXPECT_EQ(clocks, 2);
    // The queued text is drawn before the picture is saved, so it shows in it.
    game->font->render();
    saveFramebufferPng(testOutputDir() + "/split-race.png", 800, 600);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(rider(0)->racing && rider(1)->racing);

    // Both halves show the snow-covered course, not an empty view.
    std::vector<unsigned char> pixels(800 * 600 * 3);
    // Rows of 800 × 3 bytes with no padding match the indexing below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    double mean[2] = {0.0, 0.0};
    // glReadPixels starts at the bottom row, so rows below 300 are the lower half of the window.
    for (int row = 0; row < 600; ++row)
        for (int i = 0; i < 800 * 3; ++i)
            mean[row < 300 ? 0 : 1] += pixels[size_t(row) * 800 * 3 + size_t(i)];
    for (double& m : mean)
        m /= 300.0 * 800.0 * 3.0;
    // A mean above 100 of 255 over a half means mostly bright snow rather than an empty
    // background.
    EXPECT_GT(mean[0], 100.0);
    EXPECT_GT(mean[1], 100.0);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[3], gWindowHeight);  // the whole window again
}

// Player 2's keys held during an update move player 2 alone; player 1's
// keys leave player 2 as it was. Up shares the entry of e.
TEST_F(SplitRaceTest, PlayerTwosKeysMovePlayerTwoOnly)
{
    startAndCountDown();
    gGravityOn = false;
    const float x = game->world->startPosition[0];
    const float z = game->world->startPosition[2] + 150.0f;
    ASSERT_FALSE(treeWithin(x - 150.0f, z, 60.0f));
    ASSERT_FALSE(treeWithin(x + 150.0f, z, 60.0f));
    // The window library's key callbacks reach the game through gTheGame, so it is set for this
    // test and cleared at its end.
    gTheGame = game;
    struct Row {
        const char* name;
        std::vector<int> codes;
        bool special;       // through the window library's special-key callback
        float speed[2];     // after one update, from 10
        float heading[2];   // degrees, from straight down the course
        bool jumps[2];      // both players stand on the ground
    };
    const Row rows[] = {
        {"8 faster", {56}, false, {10.0f, 12.0f}, {0.0f, 0.0f}, {false, false}},
        {"5 slower", {53}, false, {10.0f, 7.5f}, {0.0f, 0.0f}, {false, false}},
        {"4 left", {52}, false, {10.0f, 10.0f}, {0.0f, 8.0f}, {false, false}},
        {"6 right", {54}, false, {10.0f, 10.0f}, {0.0f, -8.0f}, {false, false}},
        {"e jump", {101}, false, {10.0f, 10.0f}, {0.0f, 0.0f}, {false, true}},
        {"Up jump", {101}, true, {10.0f, 10.0f}, {0.0f, 0.0f}, {false, true}},
        {"player 1's w, a, Space", {119, 97, 32}, false, {12.0f, 10.0f}, {8.0f, 0.0f}, {true, false}},
        {"player 1's s, d", {115, 100}, false, {7.5f, 10.0f}, {-8.0f, 0.0f}, {false, false}},
    };
    // Heading in degrees from straight down the course, with 57.29578 being 180 / π.
    auto headingOf = [](int p) { return std::atan2(rider(p)->direction.x, rider(p)->direction.z) * 57.29578f; };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows with a jump stand both riders on the ground, at 3; all others hover at 60, where
        // gravity, now off, leaves them.
        const bool onGround = row.jumps[0] || row.jumps[1];
        for (int p = 0; p < 2; ++p) {
            place(p, x + (p == 0 ? -150.0f : 150.0f), onGround ? 3.0f : 60.0f, z);
            rider(p)->direction.set(0.0f, 0.0f, 1.0f);
            rider(p)->speed = 10.0f;
            // Jump requests from an earlier row would otherwise carry into this one.
            gJumpRequest[p] = 0;
        }
        // The keys go down before the update and up after it, so they are held for exactly one
        // update.
        for (int code : row.codes)
            row.special ? onSpecialKey(code, 0, 0) : onKey(static_cast<unsigned char>(code), 0, 0);
        if (row.codes.front() == 53) {
            EXPECT_EQ(game->models[5]->instances[1]->clip, 0);  // player 2's brake pose
        }
        step();
        for (int code : row.codes)
            row.special ? onSpecialKeyUp(code, 0, 0) : onKeyUp(static_cast<unsigned char>(code), 0, 0);
        for (int p = 0; p < 2; ++p) {
            EXPECT_NEAR(rider(p)->speed, row.speed[p], 1e-4f) << p;
            if (!onGround) {
                EXPECT_NEAR(headingOf(p), row.heading[p], 0.05f) << p;
            }
            EXPECT_EQ(gJumpRequest[p], row.jumps[p] ? 2 : 0) << p;
            // A jump tilts the heading upward, with y above 0.3, and only for the player whose key
            // was pressed.
            EXPECT_EQ(rider(p)->direction.y > 0.3f, row.jumps[p]) << p;
        }
        EXPECT_TRUE(rider(0)->racing && rider(1)->racing);
    }
    gTheGame = nullptr;
}

// Space tapped after the race, between two updates, still leaves it.
TEST_F(SplitRaceTest, ASpaceTapBetweenTwoUpdatesAfterTheRaceReturnsToTheMenu)
{
    startAndCountDown();
    // Player 2's clock runs out in the next update, which stops player 1.
    game->deadline[1] = now;
    step();
    ASSERT_FALSE(rider(0)->racing);
    step();
    EXPECT_EQ(game->state, SplitRace);
    // Down and up both come between two updates, with no update seeing the key held.
    game->keyDown(32);
    game->keyUp(32);
    step();
    EXPECT_EQ(game->state, Menu);
}
