// The head-up display's rules without a window: the energy change and the
// knock-out it decides, the dial's rotation, the gauge colours and the texts
// queued on the font.

#include "KesFont.h"
#include "KesHud.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Plain RGB triple that is compared exactly against the three floats of a queued font item or of
// gaugeColour's output.
struct Colour {
    float r, g, b;
};
// Every component is exactly 0 or 1, so the exact == comparisons further down can't fail on
// rounding.
const Colour kGreen{0, 1, 0}, kYellow{1, 1, 0}, kRed{1, 0, 0}, kBlue{0, 0, 1}, kBlack{0, 0, 0};

// One expected font queue entry: the string, its position and size, and its colour.
struct Text {
    std::string text;
    int x, y, size;
    Colour colour;
};

// Asserts the queue length first so the indexing below stays in range; the label names the failing
// case in the output.
void expectTexts(const KesFont& font, const std::vector<Text>& expected, const std::string& label)
{
    ASSERT_EQ(font.queue.size(), expected.size()) << label;
    for (size_t i = 0; i < expected.size(); ++i) {
        const KesTextItem& item = *font.queue[i];
        const Text& want = expected[i];
        EXPECT_EQ(item.text, want.text) << label << " #" << i;
        EXPECT_EQ(item.x, want.x) << label << " " << want.text;
        EXPECT_EQ(item.y, want.y) << label << " " << want.text;
        EXPECT_EQ(item.size, want.size) << label << " " << want.text;
        EXPECT_EQ(item.colour[0], want.colour.r) << label << " " << want.text;
        EXPECT_EQ(item.colour[1], want.colour.g) << label << " " << want.text;
        EXPECT_EQ(item.colour[2], want.colour.b) << label << " " << want.text;
    }
}

// Sets the gauge directly instead of calling update, so values that update would clamp (like -3)
// can still be checked.
Colour gaugeColourAt(float gauge)
{
    KesHud hud;
    hud.gauge = gauge;
    float c[3];
    hud.gaugeColour(c);
    return {c[0], c[1], c[2]};
}

bool operator==(const Colour& a, const Colour& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

}  // namespace

// A fresh HUD has 60 seconds left, a full gauge of 100, zero speed and the Racing state, with
// dial[0] at 1 (no rotation). reset must bring all of that back after an update and the Won and
// Lost states.
TEST(Hud, StartsRacingWithAFullGaugeAndResetReturnsThere)
{
    KesHud hud;
    EXPECT_EQ(hud.secondsLeft, 60);
    EXPECT_EQ(hud.gauge, 100.0f);
    EXPECT_EQ(hud.speed, 0.0f);
    EXPECT_EQ(hud.state, HudState::Racing);
    EXPECT_NEAR(hud.dial[0], 1.0f, 1e-6f);

    hud.update(3, -70.0f, 12.0f);
    hud.setWon();
    EXPECT_EQ(hud.state, HudState::Won);
    hud.setLost();
    EXPECT_EQ(hud.state, HudState::Lost);
    hud.reset();
    EXPECT_EQ(hud.secondsLeft, 60);
    EXPECT_EQ(hud.gauge, 100.0f);
    EXPECT_EQ(hud.speed, 0.0f);
    EXPECT_EQ(hud.state, HudState::Racing);
    EXPECT_NEAR(hud.dial[0], 1.0f, 1e-6f);
}

// update adds the change to the gauge. A result below zero reports a knock-out and leaves the
// gauge at 0.1; exactly 0 does not. Seconds and speed are stored as given in every case.
TEST(Hud, UpdateAddsTheEnergyChangeAndReportsAKnockOutBelowZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float gauge, change;
        bool knockedOut;
        float after;
    } cases[] = {
        {5.0f, -8.0f, true, 0.1f},   // below 0: knocked out, left at 0.1
        {5.0f, -5.0f, false, 0.0f},  // exactly 0 is not a knock-out
        {100.0f, -inf, true, 0.1f},  // a honk from no distance at all
        {0.1f, -0.2f, true, 0.1f},   // again after an earlier knock-out
        {40.0f, 15.0f, false, 55.0f},
        {100.0f, 0.0f, false, 100.0f},
    };
    // A fresh HUD for each case, so no gauge carries over between rows.
    for (const auto& c : cases) {
        KesHud hud;
        hud.gauge = c.gauge;
        EXPECT_EQ(hud.update(42, c.change, 17.5f), c.knockedOut) << c.gauge << " + " << c.change;
        EXPECT_FLOAT_EQ(hud.gauge, c.after) << c.gauge << " + " << c.change;
        EXPECT_EQ(hud.secondsLeft, 42);
        EXPECT_EQ(hud.speed, 17.5f);
    }
}

// The dial is a 2x2 rotation with angle 2π - speed·π/70. For example, 35 gives 3π/2, so cos is 0,
// -sin is 1 and sin is -1, which is {0, 1, -1, 0}.
TEST(Hud, DialTurnsHalfATurnOverTheSpeedRange)
{
    const struct {
        float speed;
        float dial[4];
    } cases[] = {
        {0.0f, {1, 0, 0, 1}},     // a full turn: no rotation
        {35.0f, {0, 1, -1, 0}},   // a quarter turn
        {70.0f, {-1, 0, 0, -1}},  // top speed: half a turn
    };
    for (const auto& c : cases) {
        KesHud hud;
        hud.update(60, 0.0f, c.speed);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(hud.dial[i], c.dial[i], 1e-6f) << "speed " << c.speed << " element " << i;
    }
    // The angle is taken in double from the two decimal constants.
    float dial[4];
    // Exact equality holds only if dialFor computes the angle in double from these same constants
    // and casts each element to float.
    KesHud::dialFor(10.0f, dial);
    const double angle = 6.2831853 - 10.0 * 3.14159265 / 70.0;
    EXPECT_EQ(dial[0], float(std::cos(angle)));
    EXPECT_EQ(dial[1], float(-std::sin(angle)));
    EXPECT_EQ(dial[2], float(std::sin(angle)));
    EXPECT_EQ(dial[3], float(std::cos(angle)));
}

// Above 50 is green, above 25 is yellow, anything else is red. The boundary values 50 and 25 take
// the lower colour.
TEST(Hud, GaugeColourFollowsTheEnergy)
{
    const struct {
        float gauge;
        Colour colour;
    } cases[] = {
        {100.0f, kGreen}, {50.01f, kGreen}, {50.0f, kYellow}, {25.01f, kYellow},
        {25.0f, kRed},    {0.1f, kRed},     {-3.0f, kRed},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(gaugeColourAt(c.gauge) == c.colour) << c.gauge;
}

// While racing, the clock is queued as mm:ss, blue above 10 seconds and red at 10 or below. It is
// left out for negative seconds, and minutes are not wrapped (3725 s gives 62:05). Won and Lost
// replace it with the result at x 120 whatever the seconds are. The truncated speed and "km/h"
// always follow.
TEST(Hud, TextsOfTheWholeWindow)
{
    const struct {
        const char* label;
        HudState state;
        int secondsLeft;
        float speed;
        std::vector<Text> texts;
    } cases[] = {
        {"75 s", HudState::Racing, 75, 9.99f,
         {{"01:15", 300, 500, 80, kBlue}, {"9", 705, 60, 30, kYellow}, {"km/h", 705, 43, 15, kYellow}}},
        {"11 s", HudState::Racing, 11, 0.0f,
         {{"00:11", 300, 500, 80, kBlue}, {"0", 705, 60, 30, kYellow}, {"km/h", 705, 43, 15, kYellow}}},
        {"10 s", HudState::Racing, 10, 70.0f,
         {{"00:10", 300, 500, 80, kRed}, {"70", 705, 60, 30, kYellow}, {"km/h", 705, 43, 15, kYellow}}},
        {"0 s", HudState::Racing, 0, 0.5f,
         {{"00:00", 300, 500, 80, kRed}, {"0", 705, 60, 30, kYellow}, {"km/h", 705, 43, 15, kYellow}}},
        {"long race", HudState::Racing, 3725, 1.0f,
         {{"62:05", 300, 500, 80, kBlue}, {"1", 705, 60, 30, kYellow}, {"km/h", 705, 43, 15, kYellow}}},
        {"-1 s", HudState::Racing, -1, 3.0f, {{"3", 705, 60, 30, kYellow}, {"km/h", 705, 43, 15, kYellow}}},
        {"won", HudState::Won, -7, 12.7f,
         {{"You win!", 120, 500, 80, kGreen}, {"12", 705, 60, 30, kYellow}, {"km/h", 705, 43, 15, kYellow}}},
        {"lost", HudState::Lost, 30, 0.0f,
         {{"You Loose!", 120, 500, 80, kBlack}, {"0", 705, 60, 30, kYellow}, {"km/h", 705, 43, 15, kYellow}}},
    };
    for (const auto& c : cases) {
        KesHud hud;
        hud.update(c.secondsLeft, 0.0f, c.speed);
        // State is set after update, so update's own handling of state doesn't enter these cases.
        hud.state = c.state;
        KesFont font;
        hud.queueTexts(font);
        expectTexts(font, c.texts, c.label);
    }
}

// The split halves reuse the same texts at half size. The upper half's y values are the lower
// half's plus 300, and 33.3 shows as 33.
TEST(Hud, TextsOfTheSplitHalvesUseWholeWindowPositions)
{
    KesHud hud;
    hud.update(75, 0.0f, 33.3f);
    KesFont lower, upper;
    hud.queueSplitTexts(lower, false);
    hud.queueSplitTexts(upper, true);
    expectTexts(lower, {{"01:15", 300, 250, 40, kBlue}, {"33", 738, 37, 17, kYellow}, {"km/h", 738, 20, 12, kYellow}},
                "lower");
    expectTexts(upper, {{"01:15", 300, 550, 40, kBlue}, {"33", 738, 337, 17, kYellow}, {"km/h", 738, 320, 12, kYellow}},
                "upper");

    // The result stands where the clock stands.
    hud.setWon();
    // In a split half the result text takes the clock's place at x 300, not x 120 as in the whole
    // window.
    KesFont won;
    hud.queueSplitTexts(won, true);
    EXPECT_EQ(won.queue[0]->text, "You win!");
    EXPECT_EQ(won.queue[0]->x, 300);
    EXPECT_EQ(won.queue[0]->y, 550);
    hud.setLost();
    KesFont lost;
    hud.queueSplitTexts(lost, false);
    EXPECT_EQ(lost.queue[0]->text, "You Loose!");
    EXPECT_EQ(lost.queue[0]->y, 250);
}

// The speed is truncated toward zero. NaN shows as 0, and values beyond the int range saturate to
// INT_MAX or INT_MIN.
TEST(Hud, SpeedNumberIsTruncatedTowardZeroAndNeverOverflows)
{
    const struct {
        float speed;
        const char* shown;
    } cases[] = {
        {9.99f, "9"}, {-3.7f, "-3"}, {std::numeric_limits<float>::quiet_NaN(), "0"}, {1e30f, "2147483647"},
        {-1e30f, "-2147483648"},
    };
    for (const auto& c : cases) {
        KesHud hud;
        // update isn't called, so secondsLeft stays at 60 and the clock is queue[0]; the speed
        // number is queue[1].
        hud.speed = c.speed;
        KesFont font;
        hud.queueTexts(font);
        EXPECT_EQ(font.queue[1]->text, c.shown) << c.speed;
    }
}
