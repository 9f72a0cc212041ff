// The two-player race on one keyboard, while both race: both riders moved
// with the shared motion steps, contact between them, the delayed honks, a
// clock for each, and the end of the race for both as soon as one of them
// finishes, runs out of time or is knocked out. No ghost, no highscore, no
// mouse orbit. The countdown and the steps after the race are shared with
// the one-player race (KesGameRaceUpdate.cpp).

#include "KesCamera.h"
#include "KesGame.h"
#include "KesInstance.h"
#include "KesObject.h"
#include "KesParticleSystem.h"
#include "KesRaceRules.h"
#include "KesSplitRaceRules.h"
#include "KesWorld.h"

#include <cmath>
#include <cstdio>

using namespace KesRaceRules;

namespace {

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

void KesGame::splitRaceUpdate(int64_t now, float dt)
{
    RacePlayer first = racePlayer(0);
    RacePlayer second = racePlayer(1);
    float energy[2] = {0.0f, 0.0f};
    const int lean[2] = {playerKeys(first, dt), playerKeys(second, dt)};
    if (gGravityOn) {
        first.mount.applyGravity(7.0f * dt);
        second.mount.applyGravity(7.0f * dt);
    }

    // Riders that touch trade heading and speed, and both pay for it.
    float secondDrawn[3];
    toArray(second.mount.drawTransform->getTranslation(), secondDrawn);
    const float squaredDistance = first.mount.drawTransform->getTranslation().distanceSquared(secondDrawn);
    if (playersTouch(squaredDistance)) {
        const KesVector firstHeading = first.mount.direction;
        const float firstSpeed = first.mount.speed;
        const float secondSpeed = second.mount.speed;
        first.mount.direction.set(second.mount.direction.x, second.mount.direction.y, second.mount.direction.z);
        first.mount.speed = secondSpeed;
        second.mount.direction.set(firstHeading.x, firstHeading.y, firstHeading.z);
        second.mount.speed = firstSpeed;
        energy[0] = energy[1] = contactCharge(firstSpeed, secondSpeed);
    }
    const float distance = std::sqrt(squaredDistance);

    honkLockout -= dt;
    for (RacePlayer* honker : {&first, &second}) {
        if (honkLands(honker->honkPending, honker->honkDelay, dt)) {
            float& other = energy[1 - honker->index];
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

    const PlayerMove firstMove = movePlayer(first, dt);
    takeOff(first, firstMove.contact);
    if (firstMove.finish)
        endSplitRace(SplitEvent::FirstFinishes);
    if (firstMove.contact)
        groundContact(first, now);
    else
        flight(first, now);

    // Spray made from here on takes player 2's ground; nothing ages.
    snow->update(0.0f, grass[1], ice[1]);
    const PlayerMove secondMove = movePlayer(second, dt);
    if (secondMove.finish)
        endSplitRace(SplitEvent::SecondFinishes);
    takeOff(second, secondMove.contact);
    if (secondMove.contact)
        groundContact(second, now);
    else
        flight(second, now);

    energy[0] += sceneryTest(first);
    energy[1] += sceneryTest(second);
    placeFigure(first);
    placeFigure(second);
    leanFigure(first, lean[0]);
    leanFigure(second, lean[1]);

    if (first.hud.update(secondsLeft(first.deadline, now), energy[0], first.mount.speed))
        endSplitRace(SplitEvent::FirstKnockedOut);
    if (second.hud.update(secondsLeft(second.deadline, now), energy[1], second.mount.speed))
        endSplitRace(SplitEvent::SecondKnockedOut);
    if (clockRanOut(first.deadline, now))
        endSplitRace(SplitEvent::FirstOutOfTime);
    if (clockRanOut(second.deadline, now))
        endSplitRace(SplitEvent::SecondOutOfTime);
    if (!(first.mount.racing && second.mount.racing))
        silenceRace();
    first.camera.follow(world);
    second.camera.follow(world);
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
