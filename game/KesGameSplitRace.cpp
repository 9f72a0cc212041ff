// The two-player race on one keyboard: the countdown, both riders moved with
// the shared motion steps, contact between them, the delayed honks, a clock
// for each, and the end of the race for both as soon as one of them
// finishes, runs out of time or is knocked out. No ghost, no highscore, no
// mouse orbit.

#include "KesCamera.h"
#include "KesGame.h"
#include "KesInstance.h"
#include "KesObject.h"
#include "KesParticleSystem.h"
#include "KesRaceRules.h"
#include "KesSplitRaceRules.h"
#include "KesWorld.h"
#include "Platform.h"

#include <cmath>
#include <cstdio>

using namespace KesRaceRules;

namespace {

const float kCountdownColours[6] = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f};  // green to red
const float kBeerColours[6] = {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f};       // blue to yellow
const int64_t kCountdownStepTime = 700000;
const int64_t kRaceTime = 15000000;
const int64_t kBeerTime = 5000000;

void toArray(const KesVector& v, float out[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

GameSound soundOf(SplitSound sound)
{
    switch (sound) {
    case SplitSound::Win: return Win;
    case SplitSound::Lose: return Lose;
    case SplitSound::Lost: return Lost;
    }
    return Lost;
}

}  // namespace

void KesGame::updateSplitRace()
{
    const int64_t now = microTime();
    const float dt = frameStep(now, lastFrameTime);
    lastFrameTime = now;
    if (mount(1)->racing && mount(0)->racing)
        splitRaceUpdate(now, dt);
    else if (mount(0)->started)
        splitAfterRaceUpdate(dt);
    else
        splitCountdownUpdate(now);
    messages.update(*font);
    collectSplitBeers();
    forgetReadPresses();
}

void KesGame::splitCountdownUpdate(int64_t now)
{
    const CountdownStep step = countdownStep(racePhase, deadline[0], now);
    if (step.nextDeadline)
        deadline[0] = now + kCountdownStepTime;
    if (step.go) {
        for (int player = 0; player < 2; ++player) {
            mount(player)->started = true;
            mount(player)->racing = true;
        }
        deadline[0] = deadline[1] = now + kRaceTime;
    }
    racePhase = step.nextPhase;
    if (step.message)
        messages.add(350, 350, 300, 600, 80, 60, kCountdownColours, 8, "%s", step.message);
    cameras[0]->follow(world);
    cameras[1]->follow(world);
}

void KesGame::splitRaceUpdate(int64_t now, float dt)
{
    float energy[2] = {0.0f, 0.0f};
    int lean[2];
    for (int player = 0; player < 2; ++player)
        lean[player] = playerKeys(player, dt);
    if (gGravityOn)
        for (int player = 0; player < 2; ++player)
            mount(player)->applyGravity(7.0f * dt);

    // Riders that touch trade heading and speed, and both pay for it.
    KesInstance* first = mount(0);
    KesInstance* second = mount(1);
    float secondDrawn[3];
    toArray(second->drawTransform->getTranslation(), secondDrawn);
    const float squaredDistance = first->drawTransform->getTranslation().distanceSquared(secondDrawn);
    if (playersTouch(squaredDistance)) {
        const KesVector firstHeading = first->direction;
        const float firstSpeed = first->speed;
        const float secondSpeed = second->speed;
        first->direction.set(second->direction.x, second->direction.y, second->direction.z);
        first->speed = secondSpeed;
        second->direction.set(firstHeading.x, firstHeading.y, firstHeading.z);
        second->speed = firstSpeed;
        energy[0] = energy[1] = contactCharge(firstSpeed, secondSpeed);
    }
    const float distance = std::sqrt(squaredDistance);

    honkLockout -= dt;
    for (int player = 0; player < 2; ++player) {
        if (honkLands(gHonkPending[player], gHonkDelay[player], dt)) {
            float& other = energy[1 - player];
            other += honkCharge(distance);
            std::printf("%f\n", double(other));
        }
    }

    float grass[2] = {0.0f, 0.0f};
    float ice[2] = {0.0f, 0.0f};
    for (int player = 0; player < 2; ++player) {
        float position[3];
        toArray(mount(player)->transform.getTranslation(), position);
        world->getGrassIce(position, &grass[player], &ice[player]);
        if (player == 0)
            snow->update(7.0f * dt, grass[0], ice[0]);
    }
    for (KesObject* model : models)
        for (KesInstance* instance : model->instances)
            instance->updateAnimation(dt);

    const PlayerMove firstMove = movePlayer(0, dt);
    takeOff(0, firstMove.contact);
    if (firstMove.finish)
        endSplitRace(SplitEvent::FirstFinishes);
    if (firstMove.contact)
        groundContact(0, now);
    else
        flight(0, now);

    // Spray made from here on takes player 2's ground; nothing ages.
    snow->update(0.0f, grass[1], ice[1]);
    const PlayerMove secondMove = movePlayer(1, dt);
    if (secondMove.finish)
        endSplitRace(SplitEvent::SecondFinishes);
    takeOff(1, secondMove.contact);
    if (secondMove.contact)
        groundContact(1, now);
    else
        flight(1, now);

    energy[0] += sceneryTest(0);
    energy[1] += sceneryTest(1);
    placeFigure(0);
    placeFigure(1);
    leanFigure(0, lean[0]);
    leanFigure(1, lean[1]);

    if (huds[0].update(secondsLeft(deadline[0], now), energy[0], first->speed))
        endSplitRace(SplitEvent::FirstKnockedOut);
    if (huds[1].update(secondsLeft(deadline[1], now), energy[1], second->speed))
        endSplitRace(SplitEvent::SecondKnockedOut);
    if (clockRanOut(deadline[0], now))
        endSplitRace(SplitEvent::FirstOutOfTime);
    if (clockRanOut(deadline[1], now))
        endSplitRace(SplitEvent::SecondOutOfTime);
    if (!(first->racing && second->racing))
        silenceRace();
    cameras[0]->follow(world);
    cameras[1]->follow(world);
}

// Every end stops one rider, and with it the race for both; the last end of
// an update decides what the HUDs show.
void KesGame::endSplitRace(SplitEvent event)
{
    const SplitOutcome outcome = splitOutcome(event);
    sounds[soundOf(outcome.sound)].play();
    KesInstance* stopped = mount(outcome.stopsRacing);
    stopped->racing = false;
    if (outcome.knockedOut) {
        stopped->knockedOut = true;
        racePhase = int(RacePhase::Lost);
    }
    huds[outcome.winner].setWon();
    huds[1 - outcome.winner].setLost();
}

void KesGame::splitAfterRaceUpdate(float dt)
{
    for (int player = 0; player < 2; ++player) {
        if (mount(player)->knockedOut)
            knockOutSpray(player);
        else if (mount(player)->speed > 0.0f)
            coast(player, dt);
    }
    if (keyDownForUpdate(32)) {
        state = Menu;
        resetRaceScreens();
    }
}

void KesGame::collectSplitBeers()
{
    bool collected[2] = {false, false};
    beers.updateSplit(mount(0)->transform.getTranslation(), mount(1)->transform.getTranslation(), &collected[0],
                      &collected[1]);
    for (int player = 0; player < 2; ++player) {
        if (!collected[player])
            continue;
        const MessageRise rise = beerMessageRise(player);
        messages.add(350, 100, rise.fromY, rise.toY, 20, 60, kBeerColours, 10, "+5");
        sounds[Pickup].play();
        deadline[player] += kBeerTime;
    }
}
