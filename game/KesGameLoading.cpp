#include "KesGame.h"

void KesGame::loadStep()
{
    // Nothing else to load yet: the font, then straight to the menu.
    if (!font)
        font = std::make_unique<KesFont>("data/textures/Font.tga", "data/textures/Font_mask.bmp");
    loadingStep += 1;
    state = Menu;
}
