#pragma once
// The arithmetic of the race rules, kept apart from the game object so that
// the tables of the rules can be checked without a window, a course or a
// sound device. Rates are per tenth of a second; times are microseconds.

#include <cstdint>

// What racePhase holds from "GO" on (before it, the countdown steps 0..7).
enum class RacePhase { Running = 0, Lost = 1, Won = 2, WonAgainstGhost = 3 };

namespace KesRaceRules {

constexpr float kLargestSubStep = 0.5f;
constexpr float kMoveDoneBelow = 0.001f;
// A contact deeper than its step lengthens the move; no real move comes near
// this many sub-steps (speed 70 for a whole second is 1400), so a course
// that kept pushing back cannot hang the frame.
constexpr int kMaxSubStepsPerMove = 20000;

// The clocks of both races, in microseconds.
constexpr int64_t kCountdownStepTime = 700000;
constexpr int64_t kRaceTime = 15000000;
constexpr int64_t kBeerTime = 5000000;
// The messages' colours fade from the first to the second.
inline constexpr float kCountdownColours[6] = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f};  // green to red
inline constexpr float kBeerColours[6] = {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f};       // blue to yellow

// Frame step in tenths of a second.
float frameStep(int64_t now, int64_t lastFrameTime);

// Whole seconds to the deadline, truncated toward zero.
int secondsLeft(int64_t deadline, int64_t now);

// The grade of a jump from the squared distance between two ground contacts;
// nullptr below a baby jump. Truncated to whole units and compared in double,
// so a long course cannot overflow it.
const char* jumpGrade(float squaredDistance);

// 0 no request, 1 pressed and not yet jumped, 2 jumped for this press.
int jumpRequestAfter(int request, bool jumpKeyDown);

// The faster and slower keys.
float speedAfterKeys(float speed, float dt, bool fasterDown, bool slowerDown);

// Left turn in degrees (the right key turns by its negative); ice weakens it.
float steeringAngle(float dt, float iceWeight);

// 0 no steering key, 1 the right key (also with the left), 2 the left only.
int leanFor(bool leftDown, bool rightDown);

// Gains (within 0..1) and pitch (within 0.9..1.1) of the three sliding loops.
struct SlidingSound {
    float speedGain;
    float iceGain;
    float grassGain;
    float pitch;
};
SlidingSound slidingSound(float speed, float snowWeight, float iceWeight, float grassWeight);

// What a frame in the air does, by the time since player 1's last contact.
enum class FlightEffect { Trail, Nothing, Silence };
FlightEffect flightEffect(int64_t sinceLastContact);

// One update of the countdown.
struct CountdownStep {
    int nextPhase;
    const char* message;   // nullptr: nothing shown
    bool nextDeadline;     // deadline := now + kCountdownStepTime
    bool go;               // the race starts: racing, deadline := now + kRaceTime
};
CountdownStep countdownStep(int racePhase, int64_t deadline, int64_t now);

// The clock and the finish line while the race runs.
enum class RunningOutcome { GoOn, WonWithText, Won, OutOfTime };
RunningOutcome runningOutcome(int secondsLeft, bool finished);

// The split screen: the lower half (player 1) and the upper half (player 2).
struct Viewport {
    int x, y, width, height;
};
void splitViewports(int windowWidth, int windowHeight, Viewport& lower, Viewport& upper);

struct MoveResult {
    bool contact;
    int subSteps;
};

// Walks a move of `distance` in sub-steps of at most 0.5 until no more than
// 0.001 is left. trial(step) makes one sub-step: it may shorten the step (or
// turn it negative, which lengthens the rest of the move) and returns true on
// contact with the ground.
template <class Trial>
MoveResult moveInSubSteps(float distance, Trial&& trial)
{
    MoveResult result{false, 0};
    float remaining = distance;
    while (remaining > kMoveDoneBelow && result.subSteps < kMaxSubStepsPerMove) {
        float step = remaining > kLargestSubStep ? kLargestSubStep : remaining;
        if (trial(step))
            result.contact = true;
        remaining -= step;
        ++result.subSteps;
    }
    return result;
}

}  // namespace KesRaceRules
