// What one race leaves behind must not reach the next: a pending honk, and
// the last ground contact the first landing is graded against. All races of
// a case run in one game, as a player plays them one after the other.

#include "KesRaceRules.h"
#include "RaceGameFixture.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

class RaceStartsTest : public RaceGameTest {
protected:
    static void splitStep()
    {
        game->font->clear();
        now += kTenth;
        game->updateSplitRace();
    }
    static void update() { game->state == SplitRace ? splitStep() : step(); }

    // Up to "GO" of the race just started.
    static void countDown()
    {
        for (int i = 0; i < 60 && !rider(0)->racing; ++i)
            update();
        ASSERT_TRUE(rider(0)->racing);
    }
    static void startSingle()
    {
        game->startSingleRace();
        countDown();
    }
    static void startSplit()
    {
        game->startSplitRace();
        countDown();
    }
    // The clock runs out; Space after the race goes back to the menu.
    static void loseAndLeave()
    {
        game->deadline[0] = now;
        update();
        ASSERT_FALSE(rider(0)->racing && (game->state == Race || rider(1)->racing));
        game->keys[32] = true;
        update();
        game->keys[32] = false;
        ASSERT_EQ(game->state, Menu);
    }
    static void press(int code)
    {
        game->keyDown(code);
        game->keyUp(code);
    }

    static const char* const kGrades[4];
    // The jump grades among the messages on screen (each stays 0.8 s).
    static std::vector<std::string> gradesShown()
    {
        std::vector<std::string> shown;
        for (const std::string& text : messageTexts(0))
            for (const char* grade : kGrades)
                if (text == grade)
                    shown.push_back(text);
        return shown;
    }
};

const char* const RaceStartsTest::kGrades[4] = {"MONSTERJUMP", "MEGAJUMP", "NICE JUMP", "BABY JUMP"};

}  // namespace

// A honk lands 0.8 s after it was given in the race it was given in, or not
// at all: pending when a race ends it is dropped, so the next split race
// starts with both gauges full and nothing printed.
TEST_F(RaceStartsTest, APendingHonkNeverReachesTheNextSplitRace)
{
    struct Case {
        const char* what;
        std::function<void()> honkAndLeave;
        int gaugeHit;  // the gauge the stale honk would take energy from
    };
    const Case cases[] = {
        {"y in a single race", [] {
             startSingle();
             press(121);
             ASSERT_TRUE(gHonkPending[0]);
             loseAndLeave();
         }, 1},
        {"y in a split race that ends before the honk lands", [] {
             startSplit();
             for (int i = 0; i < 31; ++i)
                 splitStep();
             press(121);
             ASSERT_TRUE(gHonkPending[0]);
             loseAndLeave();
         }, 1},
        {"Delete in a single race after a split race", [] {
             startSplit();
             for (int i = 0; i < 31; ++i)
                 splitStep();
             loseAndLeave();
             startSingle();
             ASSERT_LT(game->honkLockout, 0.0f);
             press(127);
             ASSERT_TRUE(gHonkPending[1]);
             loseAndLeave();
         }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.honkAndLeave();
        EXPECT_FALSE(gHonkPending[0] || gHonkPending[1]);
        startSplit();
        testing::internal::CaptureStdout();
        for (int i = 0; i < 12; ++i)
            splitStep();
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_FLOAT_EQ(game->huds[c.gaugeHit].gauge, 100.0f);
        EXPECT_TRUE(rider(0)->racing && rider(1)->racing);
        loseAndLeave();
    }
}

// Every start, and n in a race, measures the next landing from the rider's
// own spot: the first landing is no jump at all.
TEST_F(RaceStartsTest, TheFirstLandingOfARaceIsNotGradedAgainstThePreviousOne)
{
    struct Case {
        const char* what;
        std::function<void()> start;
        int players;
    };
    const Case cases[] = {
        {"single race", [] { game->startSingleRace(); }, 1},
        {"ghost race", [] { game->startGhostRace(); }, 1},
        {"split race", [] { game->startSplitRace(); }, 2},
        {"n in a single race", [] {
             startSingle();
             for (int i = 0; i < 20; ++i)
                 step();
             game->lastContactPosition[0] = KesVector(position(0).x, position(0).y, position(0).z + 3000.0f);
             press(110);
         }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Where the race before left its riders: far down the course, and
        // player 2 where the program began (it had no split race yet).
        game->lastContactPosition[0] = KesVector(position(0).x, position(0).y, position(0).z + 3000.0f);
        game->lastContactPosition[1] = KesVector(0.0f, 0.0f, 0.0f);
        c.start();
        for (int p = 0; p < c.players; ++p) {
            EXPECT_EQ(game->lastContactPosition[p].x, position(p).x) << p;
            EXPECT_EQ(game->lastContactPosition[p].y, position(p).y) << p;
            EXPECT_EQ(game->lastContactPosition[p].z, position(p).z) << p;
        }
        game->messages.messages.clear();
        silenceSounds();
        if (!rider(0)->racing)
            countDown();
        for (int i = 0; i < 10; ++i) {
            update();
            EXPECT_EQ(gradesShown(), std::vector<std::string>{}) << i;
        }
        EXPECT_FALSE(game->sounds[Praise].isPlaying());
        loseAndLeave();
    }
}
