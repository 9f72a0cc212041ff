#pragma once
// The arithmetic of the two-player race on one keyboard: contact between the
// riders, the delayed honk, the clocks and how each end of the race shows on
// the two HUDs. Kept apart from the game object so that the tables can be
// checked without a window. Rates are per tenth of a second.

#include <cstdint>

namespace KesRaceRules {

// Riders closer than this (squared distance, strictly) touch.
constexpr float kContactReach = 300.0f;
// Tenths of a second from the honk to its effect.
constexpr float kHonkDelay = 8.0f;
// Tenths of a second of the race before the honk keys work.
constexpr float kHonkLockout = 30.0f;

bool playersTouch(float squaredDistance);
// What a touch costs each rider's gauge.
float contactCharge(float speed1, float speed2);

// One update of a player's honk: while it is pending its delay runs down;
// true in the update where the delay falls below 0 (the honk then stops
// pending).
bool honkLands(bool& pending, float& delay, float dt);
// What the honk costs the other rider at that distance. At distance 0 it is
// an infinite charge, which knocks the other rider out.
float honkCharge(float distance);

// A player's clock has run out once its deadline has passed (strictly).
bool clockRanOut(int64_t deadline, int64_t now);

// The ways a split race ends, in the order an update tests them.
enum class SplitEvent {
    FirstFinishes,
    SecondFinishes,
    FirstKnockedOut,
    SecondKnockedOut,
    FirstOutOfTime,
    SecondOutOfTime,
};
enum class SplitSound { Win, Lose, Lost };
struct SplitOutcome {
    int stopsRacing;   // the player whose racing flag is cleared (0 or 1)
    bool knockedOut;   // that player is knocked out as well
    int winner;        // whose HUD shows the win; the other HUD shows the loss
    SplitSound sound;
};
// Any of them ends the race for both. A clock that runs out clears the
// other player's racing flag: the race ends all the same and the HUDs tell
// who won.
SplitOutcome splitOutcome(SplitEvent event);

// Where a player's "+5" rises: player 1's in the lower half of the screen,
// player 2's in the upper half.
struct MessageRise {
    int fromY, toY;
};
MessageRise beerMessageRise(int player);

}  // namespace KesRaceRules
