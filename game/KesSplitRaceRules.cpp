/*
 * The two-player race rules as pure functions: the touch test and its charge, the delayed honk,
 * the honk's charge, the clock test, the table of endings and where each player's beer message
 * rises. The caller steps the honk once per update through the pending flag and delay it owns.
 */
#include "KesSplitRaceRules.h"

namespace KesRaceRules {

bool playersTouch(float squaredDistance)
{
    return squaredDistance < kContactReach;
}

float contactCharge(float speed1, float speed2)
{
    // The charge is negative, so adding it to a gauge drains it: speeds 10 and 12 cost 6 each.
    return -0.05f * speed1 * speed2;
}

bool honkLands(bool& pending, float& delay, float dt)
{
    if (!pending)
        return false;
    delay -= dt;
    // A delay of exactly 0 still waits; with delay 8 and dt 1 the honk lands in the ninth update.
    if (delay >= 0.0f)
        return false;
    pending = false;
    return true;
}

float honkCharge(float distance)
{
    // Nearer honks cost more: at distance 100 the charge is -20, at 50 it is -40.
    return -2000.0f / distance;
}

bool clockRanOut(int64_t deadline, int64_t now)
{
    return deadline < now;
}

SplitOutcome splitOutcome(SplitEvent event)
{
    switch (event) {
    case SplitEvent::FirstFinishes: return {0, false, 0, SplitSound::Win};
    case SplitEvent::SecondFinishes: return {1, false, 1, SplitSound::Win};
    case SplitEvent::FirstKnockedOut: return {0, true, 1, SplitSound::Lose};
    case SplitEvent::SecondKnockedOut: return {1, true, 0, SplitSound::Lose};
    case SplitEvent::FirstOutOfTime: return {1, false, 1, SplitSound::Lost};
    case SplitEvent::SecondOutOfTime: return {0, false, 0, SplitSound::Lost};
    }
    // Reached only for a value outside the enumeration.
    return {0, false, 0, SplitSound::Lost};
}

MessageRise beerMessageRise(int player)
{
    return player == 0 ? MessageRise{150, 250} : MessageRise{450, 550};
}

}  // namespace KesRaceRules
