// The ghost race's part of a race update: every frame of the run is
// recorded, the ghost of the last won run moves on by the same step, and
// whoever reaches the end first wins. A won run becomes the next ghost.

#include "KesGame.h"
#include "KesInstance.h"
#include "KesObject.h"
#include "KesRaceRules.h"

void KesGame::ghostRaceStep(float dt, bool finished)
{
    KesInstance* player = mount(0);
    // Recorded as drawn, lean included, so the ghost leans as the rider did.
    recorder.appendFrame(dt, *player->drawTransform);
    if (ghost.advance(dt)) {
        silenceRace();
        sounds[Lost].play();
        player->racing = false;
        huds[0].setLost();
        racePhase = int(RacePhase::Lost);
    }
    // Reaching the finish in the same update still beats the ghost.
    if (finished) {
        recorder.saveAsGhost();
        silenceRace();
        sounds[Win].play();
        player->racing = false;
        huds[0].setWon();
        racePhase = int(RacePhase::WonAgainstGhost);
    }
}
