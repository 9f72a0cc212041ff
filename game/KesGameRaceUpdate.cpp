// The updates of both races: what a one-player and a split race share (the
// frame step, the countdown, the steps after the race, the beers, the end of
// a race), and the one-player race itself. The two-player race step is in
// KesGameSplitRace.cpp, the ghost's part in KesGameGhostRace.cpp.

#include "KesCamera.h"
#include "KesGame.h"
#include "KesInstance.h"
#include "KesKeyCode.h"
#include "KesObject.h"
#include "KesParticleSystem.h"
#include "KesRaceRules.h"
#include "KesSplitRaceRules.h"
#include "KesWorld.h"
#include "Platform.h"

using namespace KesRaceRules;

namespace {

const float kWinColour[3] = {0.0f, 1.0f, 0.0f};
// A one-player race's "+5" rises over the whole screen.
const MessageRise kOnePlayerBeerRise = {300, 600};

}  // namespace

void KesGame::updateRace() { runRaceUpdate(1); }

void KesGame::updateSplitRace() { runRaceUpdate(2); }

// The race runs while all its players race; player 1's start ends the
// countdown. Only the one-player race lets the mouse orbit the camera.
void KesGame::runRaceUpdate(int players)
{
    const int64_t now = microTime();
    const float dt = frameStep(now, lastFrameTime);
    lastFrameTime = now;
    if (players == 1)
        cameras[0]->setMouseOrbit(float(mouseX), float(mouseY));
    bool allRacing = true;
    for (int player = 0; player < players; ++player)
        allRacing = allRacing && mount(player)->racing;
    if (allRacing && players == 1)
        raceUpdate(now, dt);
    else if (allRacing)
        splitRaceUpdate(now, dt);
    else if (mount(0)->started)
        afterRaceUpdate(dt, players);
    else
        countdownUpdate(now, players);
    messages.update(*font);
    collectBeers(players);
    forgetReadPresses();
}

// The steps count on player 1's deadline; "GO" starts every player's clock.
void KesGame::countdownUpdate(int64_t now, int players)
{
    const CountdownStep step = countdownStep(racePhase, deadline[0], now);
    if (step.nextDeadline)
        deadline[0] = now + kCountdownStepTime;
    if (step.go) {
        for (int player = 0; player < players; ++player) {
            mount(player)->started = true;
            mount(player)->racing = true;
        }
        for (int player = 0; player < players; ++player)
            deadline[player] = now + kRaceTime;
    }
    racePhase = step.nextPhase;
    if (step.message)
        messages.add(350, 350, 300, 600, 80, 60, kCountdownColours, 8, "%s", step.message);
    for (int player = 0; player < players; ++player)
        cameras[player]->follow(world);
}

void KesGame::afterRaceUpdate(float dt, int players)
{
    for (int index = 0; index < players; ++index) {
        RacePlayer player = racePlayer(index);
        if (player.mount.knockedOut)
            knockOutSpray(player);
        else if (player.mount.speed > 0.0f)
            coast(player, dt);
    }
    if (keyDownForUpdate(KesKey::Space)) {
        state = Menu;
        resetRaceScreens();
    }
}

// A beer counts for the player who reaches it; in a split race each
// player's "+5" rises in that player's half.
void KesGame::collectBeers(int players)
{
    bool collected[2] = {false, false};
    if (players == 1)
        collected[0] = beers.update(mount(0)->transform.getTranslation());
    else
        beers.updateSplit(mount(0)->transform.getTranslation(), mount(1)->transform.getTranslation(),
                          &collected[0], &collected[1]);
    for (int player = 0; player < players; ++player) {
        if (!collected[player])
            continue;
        const MessageRise rise = players == 1 ? kOnePlayerBeerRise : beerMessageRise(player);
        messages.add(350, 100, rise.fromY, rise.toY, 20, 60, kBeerColours, 10, "+5");
        sounds[Pickup].play();
        deadline[player] += kBeerTime;
    }
}

void KesGame::raceUpdate(int64_t now, float dt)
{
    RacePlayer player = racePlayer(0);
    KesInstance& rider = player.mount;
    const int lean = playerKeys(player, dt);
    if (gGravityOn)
        rider.applyGravity(7.0f * dt);
    float position[3];
    toArray(rider.transform.getTranslation(), position);
    float grass = 0.0f;
    float ice = 0.0f;
    world->getGrassIce(position, &grass, &ice);
    snow->update(7.0f * dt, grass, ice);
    for (KesObject* model : models)
        for (KesInstance* instance : model->instances)
            instance->updateAnimation(dt);

    const PlayerMove moved = movePlayer(player, dt);
    takeOff(player, moved.contact);
    if (moved.contact)
        groundContact(player, now);
    else
        flight(player, now);
    const float energyChange = sceneryTest(player);
    placeFigure(player);

    if (player.hud.update(secondsLeft(player.deadline, now), energyChange, rider.speed)) {
        silenceRace();
        sounds[Lose].play();
        rider.racing = false;
        rider.knockedOut = true;
        player.hud.setLost();
        racePhase = int(RacePhase::Lost);
    }
    leanFigure(player, lean);
    if (ghostMode)
        ghostRaceStep(dt, moved.finish);

    switch (RacePhase(racePhase)) {
    case RacePhase::Running:
        switch (runningOutcome(secondsLeft(player.deadline, now), moved.finish)) {
        case RunningOutcome::WonWithText:
            // Shown in this frame only: the next update leaves the race.
            font->print(100, 500, 80, kWinColour, "You Win!");
            [[fallthrough]];
        case RunningOutcome::Won:
            raceMusic.setVolume(0.0f);
            menuMusic.unqueueAll();
            racePhase = int(RacePhase::Won);
            break;
        case RunningOutcome::OutOfTime:
            sounds[Lost].play();
            rider.racing = false;
            player.hud.setLost();
            racePhase = int(RacePhase::Lost);
            silenceRace();
            break;
        case RunningOutcome::GoOn:
            break;
        }
        break;
    case RacePhase::Won: {
        resetRaceScreens();
        const int left = secondsLeft(player.deadline, now);
        silenceRace();
        if (highscores.placeOf(left) > 0) {
            score = (player.deadline - now) / 1000000;
            sounds[Win].play();
            state = NameEntry;
        } else {
            state = Highscores;
        }
        break;
    }
    case RacePhase::Lost:
    case RacePhase::WonAgainstGhost:
        break;
    }
    player.camera.follow(world);
}

// Every end of a race runs this once: the race falls silent and its
// pending honks go with it.
void KesGame::silenceRace()
{
    dropPendingHonks();
    sounds[SpeedLoop].setGain(0.0f);
    sounds[GrassLoop].setGain(0.0f);
    sounds[IceLoop].setGain(0.0f);
    raceMusic.setVolume(0.0f);
    menuMusic.unqueueAll();
    sounds[Snore].setGain(0.0f);
}

// Both HUDs, every beer back in place, both cameras: the menu and the
// highscore table leave a race this way.
void KesGame::resetRaceScreens()
{
    huds[0].reset();
    huds[1].reset();
    beers.reset();
    cameras[0]->reset();
    cameras[1]->reset();
}
