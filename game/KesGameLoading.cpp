#include "KesGame.h"

void KesGame::loadStep()
{
    // Nothing to load yet: go straight to the menu.
    loadingStep += 1;
    state = Menu;
}
