// The tables of the two-player race, without a window, a course or a sound
// device.

#include "KesSplitRaceRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace KesRaceRules;

TEST(SplitRaceRules, RidersTouchStrictlyWithinReachAndBothPay)
{
    EXPECT_TRUE(playersTouch(299.0f));
    EXPECT_TRUE(playersTouch(0.0f));
    EXPECT_FALSE(playersTouch(300.0f));
    EXPECT_FALSE(playersTouch(std::numeric_limits<float>::infinity()));
    EXPECT_FLOAT_EQ(contactCharge(10.0f, 20.0f), -10.0f);
    EXPECT_FLOAT_EQ(contactCharge(0.0f, 70.0f), 0.0f);
}

TEST(SplitRaceRules, AHonkLandsInTheFirstUpdateItsDelayIsBelowZeroAndOnlyOnce)
{
    bool pending = true;
    float delay = kHonkDelay;
    int landedAt = 0;
    for (int update = 1; update <= 12; ++update)
        if (honkLands(pending, delay, 1.0f)) {
            EXPECT_EQ(landedAt, 0) << "landed twice";
            landedAt = update;
        }
    // After 8 tenths the delay is exactly 0, which is not yet below 0.
    EXPECT_EQ(landedAt, 9);
    EXPECT_FALSE(pending);

    // A honk that is not pending neither counts down nor lands.
    pending = false;
    delay = 8.0f;
    EXPECT_FALSE(honkLands(pending, delay, 100.0f));
    EXPECT_EQ(delay, 8.0f);

    // One long frame lands it at once.
    pending = true;
    EXPECT_TRUE(honkLands(pending, delay, 8.5f));
}

TEST(SplitRaceRules, AHonkCostsLessFromFurtherAwayAndEverythingFromZero)
{
    EXPECT_FLOAT_EQ(honkCharge(100.0f), -20.0f);
    EXPECT_FLOAT_EQ(honkCharge(2000.0f), -1.0f);
    // Both riders on one spot: an infinite charge, no trap.
    EXPECT_TRUE(std::isinf(honkCharge(0.0f)));
    EXPECT_LT(honkCharge(0.0f), 0.0f);
}

TEST(SplitRaceRules, AClockRunsOutOnlyOnceItsDeadlineHasPassed)
{
    EXPECT_FALSE(clockRanOut(5000000, 5000000));
    EXPECT_TRUE(clockRanOut(5000000, 5000001));
    EXPECT_FALSE(clockRanOut(5000000, 4000000));
    // Far apart in time: 64-bit all the way.
    EXPECT_TRUE(clockRanOut(int64_t(1) << 40, (int64_t(1) << 40) + 1));
}

TEST(SplitRaceRules, EveryEndStopsOneRiderAndNamesTheWinner)
{
    const struct {
        SplitEvent event;
        int stops;
        bool knockedOut;
        int winner;
        SplitSound sound;
    } table[] = {
        {SplitEvent::FirstFinishes, 0, false, 0, SplitSound::Win},
        {SplitEvent::SecondFinishes, 1, false, 1, SplitSound::Win},
        {SplitEvent::FirstKnockedOut, 0, true, 1, SplitSound::Lose},
        {SplitEvent::SecondKnockedOut, 1, true, 0, SplitSound::Lose},
        // A clock that runs out stops the other rider; the HUDs still tell.
        {SplitEvent::FirstOutOfTime, 1, false, 1, SplitSound::Lost},
        {SplitEvent::SecondOutOfTime, 0, false, 0, SplitSound::Lost},
    };
    for (const auto& row : table) {
        const SplitOutcome outcome = splitOutcome(row.event);
        EXPECT_EQ(outcome.stopsRacing, row.stops) << int(row.event);
        EXPECT_EQ(outcome.knockedOut, row.knockedOut) << int(row.event);
        EXPECT_EQ(outcome.winner, row.winner) << int(row.event);
        EXPECT_EQ(outcome.sound, row.sound) << int(row.event);
    }
}

TEST(SplitRaceRules, EachPlayersBeerRisesInItsOwnHalf)
{
    EXPECT_EQ(beerMessageRise(0).fromY, 150);
    EXPECT_EQ(beerMessageRise(0).toY, 250);
    EXPECT_EQ(beerMessageRise(1).fromY, 450);
    EXPECT_EQ(beerMessageRise(1).toY, 550);
}
