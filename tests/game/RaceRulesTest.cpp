// The tables of the race rules, without a window, a course or a sound device.

#include "KesRaceRules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace KesRaceRules;

namespace {

// Maps a null from jumpGrade to an empty string, so ungraded rows compare with EXPECT_EQ like the
// graded ones.
std::string gradeOf(float squaredDistance)
{
    const char* grade = jumpGrade(squaredDistance);
    return grade ? grade : "";
}

}  // namespace

TEST(RaceRules, JumpGradesAreStrictAndSurviveSquaredDistancesBeyondAnInt)
{
    // The rows pin each boundary: exactly 200000 is still MEGAJUMP, and 200000.5 or 50000.9 stay
    // in the lower grade, so only the next whole number above a threshold reaches the next grade.
    const struct {
        float squared;
        const char* grade;
    } table[] = {
        {200001.0f, "MONSTERJUMP"}, {200000.0f, "MEGAJUMP"}, {200000.5f, "MEGAJUMP"},
        {100001.0f, "MEGAJUMP"},    {100000.0f, "NICE JUMP"}, {80001.0f, "NICE JUMP"},
        {80000.0f, "BABY JUMP"},    {50001.0f, "BABY JUMP"},  {50000.9f, ""},
        {50000.0f, ""},             {0.0f, ""},
        // Longer than an int holds: still the longest grade.
        {3.0e9f, "MONSTERJUMP"},    {1.0e30f, "MONSTERJUMP"},
    };
    for (const auto& row : table)
        EXPECT_EQ(gradeOf(row.squared), row.grade) << row.squared;
}

TEST(RaceRules, SpeedKeys)
{
    // Each row gives the speed before, the frame step dt, the keys held and the speed expected;
    // faster adds 2 per unit of dt (15.9 to 17.9), slower takes 2.5 (10 to 7.5).
    const struct {
        float speed, dt;
        bool faster, slower;
        float expected;
    } table[] = {
        {15.9f, 1.0f, true, false, 17.9f},  // below 16 it adds, and may pass 16
        {16.0f, 1.0f, true, false, 16.0f},
        {5.5f, 1.0f, false, true, 5.0f},    // 3 is lifted to 5
        {4.0f, 1.0f, false, true, 5.0f},
        {1.5f, 1.0f, false, true, 1.5f},    // 2 >= 1.5: no braking
        {10.0f, 1.0f, false, true, 7.5f},
        {3.0f, 0.0f, true, false, 3.0f},    // dt 0 adds nothing
        {3.0f, 0.0f, false, true, 5.0f},    // ... but the brake still lifts to 5
    };
    for (const auto& row : table)
        EXPECT_NEAR(speedAfterKeys(row.speed, row.dt, row.faster, row.slower), row.expected, 1e-5f)
            << row.speed << " dt " << row.dt << " faster " << row.faster << " slower " << row.slower;
}

TEST(RaceRules, SteeringIsWeakenedByIceAndBothKeysLeanRight)
{
    // The three rows fit 8 × first argument × (1 − second): 8 × 0.5 × 0.75 = 3, and a second
    // argument of 1 leaves no steering.
    EXPECT_FLOAT_EQ(steeringAngle(1.0f, 0.0f), 8.0f);
    EXPECT_FLOAT_EQ(steeringAngle(0.5f, 0.25f), 3.0f);
    EXPECT_FLOAT_EQ(steeringAngle(1.0f, 1.0f), 0.0f);
    // Both keys together give 1, the same lean as the second key alone.
    EXPECT_EQ(leanFor(false, false), 0);
    EXPECT_EQ(leanFor(false, true), 1);
    EXPECT_EQ(leanFor(true, false), 2);
    EXPECT_EQ(leanFor(true, true), 1);
}

TEST(RaceRules, HoldingTheJumpKeyRequestsOneJump)
{
    // Frame 1's request becomes 2 at the take-off below; frame 2 keeps 2 though the key is still
    // down, the release in frame 3 gives 0, and frame 4's new press asks again.
    int request = 0;
    std::vector<int> seen;
    // Held over three frames (jumped in the second), let go, pressed again.
    const bool keyDown[] = {true, true, true, false, true};
    for (int frame = 0; frame < 5; ++frame) {
        request = jumpRequestAfter(request, keyDown[frame]);
        seen.push_back(request);
        if (frame == 1 && request == 1)
            request = 2;  // the take-off of the first contact
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 2, 0, 1}));
}

TEST(RaceRules, SlidingSoundsFollowSpeedAndGround)
{
    // At speed 15 the ice and grass gains are half the third and fourth arguments (0.3 to 0.15,
    // 0.1 to 0.05).
    SlidingSound slow = slidingSound(15.0f, 0.6f, 0.3f, 0.1f);
    EXPECT_FLOAT_EQ(slow.speedGain, 0.3f);
    EXPECT_FLOAT_EQ(slow.iceGain, 0.15f);
    EXPECT_FLOAT_EQ(slow.grassGain, 0.05f);
    // Pitch is 1.0 at speed 30 and moves 0.1 per 15 units either way: 0.9 at 15, 1.1 at 45.
    EXPECT_FLOAT_EQ(slow.pitch, 0.9f);
    SlidingSound fast = slidingSound(45.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(fast.speedGain, 1.0f);
    EXPECT_FLOAT_EQ(fast.iceGain, 0.0f);
    EXPECT_FLOAT_EQ(fast.pitch, 1.1f);
    EXPECT_FLOAT_EQ(slidingSound(30.0f, 1.0f, 0.0f, 0.0f).pitch, 1.0f);
}

TEST(RaceRules, FlightTrailsThenWaitsThenSilences)
{
    // Both 100000 and 200000 give Nothing, so the trail ends below 100000 and silence starts only
    // above 200000.
    EXPECT_EQ(flightEffect(99999), FlightEffect::Trail);
    EXPECT_EQ(flightEffect(100000), FlightEffect::Nothing);
    EXPECT_EQ(flightEffect(200000), FlightEffect::Nothing);
    EXPECT_EQ(flightEffect(200001), FlightEffect::Silence);
}

TEST(RaceRules, SubStepsOfAMove)
{
    // A move of 1.3 runs in sub-steps of at most 0.5, with the remainder 0.3 last.
    std::vector<float> steps;
    MoveResult free = moveInSubSteps(1.3f, [&](float& step) {
        steps.push_back(step);
        return false;
    });
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_FLOAT_EQ(steps[0], 0.5f);
    EXPECT_FLOAT_EQ(steps[1], 0.5f);
    EXPECT_NEAR(steps[2], 0.3f, 1e-6f);
    EXPECT_FALSE(free.contact);

    // A contact deeper than its step lengthens the rest of the move.
    steps.clear();
    int call = 0;
    // The first step of 0.5 is pushed back to -0.2, leaving 0.6 − (−0.2) = 0.8, taken as 0.5 and
    // then 0.3.
    MoveResult pushed = moveInSubSteps(0.6f, [&](float& step) {
        steps.push_back(step);
        if (call++ == 0) {
            step = -0.2f;
            return true;
        }
        return false;
    });
    EXPECT_TRUE(pushed.contact);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_FLOAT_EQ(steps[1], 0.5f);
    EXPECT_NEAR(steps[2], 0.3f, 1e-6f);

    // A move of 0.001 and one of zero take no sub-step at all, though the callback would report
    // contact.
    EXPECT_EQ(moveInSubSteps(0.001f, [](float&) { return true; }).subSteps, 0);
    EXPECT_EQ(moveInSubSteps(0.0f, [](float&) { return true; }).subSteps, 0);
}

TEST(RaceRules, AMoveThatIsAlwaysPushedBackEnds)
{
    // Reversing every step keeps the remaining move from shrinking; the checks expect it to end
    // after kMaxSubStepsPerMove sub-steps, with contact.
    MoveResult stuck = moveInSubSteps(1.0f, [](float& step) {
        step = -step;
        return true;
    });
    EXPECT_EQ(stuck.subSteps, kMaxSubStepsPerMove);
    EXPECT_TRUE(stuck.contact);
}

TEST(RaceRules, CountdownTimeline)
{
    const int64_t start = 5000000;
    int phase = 0;
    int64_t deadline = start + 1000000;
    // The step waits strictly past its moment.
    CountdownStep wait = countdownStep(phase, deadline, start + 1000000);
    EXPECT_EQ(wait.nextPhase, 0);
    EXPECT_EQ(wait.message, nullptr);

    std::vector<std::string> shown;
    int64_t now = start + 1000001;
    bool went = false;
    for (int update = 0; update < 40 && !went; ++update, now += 100000) {
        CountdownStep step = countdownStep(phase, deadline, now);
        if (step.message)
            shown.push_back(std::string(step.message) + "@" + std::to_string((now - start) / 100000));
        // The message shown at tenth 11 sets the deadline to start + 1800001, which tenth 18 only
        // equals, so the next step is taken at 19 and shown at 20: each message comes 9 tenths
        // after the last.
        if (step.nextDeadline)
            deadline = now + 700000;
        went = step.go;
        phase = step.nextPhase;
    }
    // Tenths after the start, one update every tenth: a step is taken the
    // update after its moment has passed and shown in the update after that.
    EXPECT_EQ(shown, (std::vector<std::string>{"1@11", "2@20", "3@29", "GO@38"}));
    EXPECT_EQ(phase, int(RacePhase::Running));
}

TEST(RaceRules, SecondsLeftAndTheFinish)
{
    const struct {
        int64_t left;
        bool finished;
        RunningOutcome outcome;
    } table[] = {
        {11000000, true, RunningOutcome::WonWithText}, {10999999, true, RunningOutcome::Won},
        {1000000, true, RunningOutcome::Won},          {999999, true, RunningOutcome::OutOfTime},
        {999999, false, RunningOutcome::OutOfTime},    {1000000, false, RunningOutcome::GoOn},
        {-5000000, true, RunningOutcome::OutOfTime},
    };
    // secondsLeft cuts 10999999 to 10 and 999999 to 0, so a finish needs 11 whole seconds left for
    // WonWithText and at least 1 to win at all.
    const int64_t now = 77000000;
    for (const auto& row : table)
        EXPECT_EQ(runningOutcome(secondsLeft(now + row.left, now), row.finished), row.outcome) << row.left;
    EXPECT_EQ(secondsLeft(now - 1500000, now), -1);  // toward zero
    // A tenth of a second on the fake clock (100000) is a frame step of 1, and no time passed
    // gives 0.
    EXPECT_FLOAT_EQ(frameStep(now + 100000, now), 1.0f);
    EXPECT_FLOAT_EQ(frameStep(now, now), 0.0f);
}

TEST(RaceRules, SplitViewportsHalveTheWindowHeight)
{
    Viewport lower{}, upper{};
    // With an odd height of 601 each half gets the integer half, 300 rows, and the lower half
    // starts at the bottom edge.
    splitViewports(800, 601, lower, upper);
    EXPECT_EQ(lower.x, 0);
    EXPECT_EQ(lower.y, 0);
    EXPECT_EQ(lower.width, 800);
    EXPECT_EQ(lower.height, 300);
    EXPECT_EQ(upper.y, 300);
    EXPECT_EQ(upper.height, 300);
}
