/*
 * Pure functions of the race rules: each maps clocks, keys or surface weights to the next value
 * the race uses, and none keeps state. Times arrive in microseconds and rates are per tenth of a
 * second, so frameStep's result is the dt that the other rules multiply by.
 */
#include "KesRaceRules.h"

#include <algorithm>
#include <cmath>

namespace KesRaceRules {

float frameStep(int64_t now, int64_t lastFrameTime)
{
    // 100000 microseconds make one tenth: a frame of 33333 µs gives dt 0.33333.
    return float(double(now - lastFrameTime) / 100000.0);
}

int secondsLeft(int64_t deadline, int64_t now)
{
    // Integer division truncates toward zero: 2.9 s left gives 2, and 0.5 s past the deadline also
    // gives 0.
    return int((deadline - now) / 1000000);
}

const char* jumpGrade(float squaredDistance)
{
    // Whole units as the grades always counted them, but in double: a jump
    // across a big course is longer than an int holds.
    const double d = std::trunc(double(squaredDistance));
    if (d > 200000.0)
        return "MONSTERJUMP";
    if (d > 100000.0)
        return "MEGAJUMP";
    if (d > 80000.0)
        return "NICE JUMP";
    if (d > 50000.0)
        return "BABY JUMP";
    return nullptr;
}

int jumpRequestAfter(int request, bool jumpKeyDown)
{
    if (!jumpKeyDown)
        return 0;
    // A held key keeps its request, so after a jump (2) a new press counts only once the key has
    // been released.
    return request == 0 ? 1 : request;
}

float speedAfterKeys(float speed, float dt, bool fasterDown, bool slowerDown)
{
    // The faster key adds 2 per tenth only while below 16, so one step can overshoot: 15.5 at dt 1
    // becomes 17.5.
    if (fasterDown && speed < 16.0f)
        speed += 2.0f * dt;
    // Braking needs a speed above 2*dt and never goes below 5: at dt 1 a speed of 6 drops to 3.5
    // and is raised to 5.
    if (slowerDown && 2.0f * dt < speed) {
        speed -= 2.5f * dt;
        if (speed < 5.0f)
            speed = 5.0f;
    }
    return speed;
}

float steeringAngle(float dt, float iceWeight)
{
    return 8.0f * dt * (1.0f - iceWeight);
}

int leanFor(bool leftDown, bool rightDown)
{
    // The right key wins when both keys are down.
    if (rightDown)
        return 1;
    return leftDown ? 2 : 0;
}

SlidingSound slidingSound(float speed, float snowWeight, float iceWeight, float grassWeight)
{
    // Gains grow with speed up to 30: at speed 15 a weight of 1 gives gain 0.5, and the pitch 0.5
    // is raised to 0.9.
    const float f = speed / 30.0f;
    auto gain = [f](float weight) { return std::clamp(weight * f, 0.0f, 1.0f); };
    return {gain(snowWeight), gain(iceWeight), gain(grassWeight), std::clamp(f, 0.9f, 1.1f)};
}

FlightEffect flightEffect(int64_t sinceLastContact)
{
    // Under 0.1 s since contact the trail is drawn, and over 0.2 s the sliding falls silent; in
    // between nothing changes.
    if (sinceLastContact > 200000)
        return FlightEffect::Silence;
    if (sinceLastContact < 100000)
        return FlightEffect::Trail;
    return FlightEffect::Nothing;
}

CountdownStep countdownStep(int racePhase, int64_t deadline, int64_t now)
{
    // Odd phases show their number and set a new deadline, and phase 7 shows GO and starts the
    // race. Each other phase moves on by one once the deadline has passed.
    switch (racePhase) {
    case 1: return {2, "1", true, false};
    case 3: return {4, "2", true, false};
    case 5: return {6, "3", true, false};
    case 7: return {int(RacePhase::Running), "GO", false, true};
    default:
        // The step waits until its moment has passed (strictly).
        return {deadline - now < 0 ? racePhase + 1 : racePhase, nullptr, false, false};
    }
}

RunningOutcome runningOutcome(int secondsLeft, bool finished)
{
    // With more than 10 s left a finish wins with a text, and with 1 to 10 s it is a plain win. At
    // 0 or less the race is out of time, even when finished is true.
    if (secondsLeft > 10)
        return finished ? RunningOutcome::WonWithText : RunningOutcome::GoOn;
    if (secondsLeft >= 1)
        return finished ? RunningOutcome::Won : RunningOutcome::GoOn;
    return RunningOutcome::OutOfTime;
}

void splitViewports(int windowWidth, int windowHeight, Viewport& lower, Viewport& upper)
{
    // An odd height loses a row: height 601 gives two halves of 300.
    const int half = windowHeight / 2;
    lower = {0, 0, windowWidth, half};
    upper = {0, half, windowWidth, half};
}

}  // namespace KesRaceRules
