#include "KesGame.h"

#include <cstdlib>

bool gShowShadowVolumes = false;
bool gShowDebugText = false;
bool gWireframe = false;
bool gFilterNearestNext = false;
bool gMipmapsOffNext = false;
int gTerrainWireframe = 0;

void KesGame::keyDown(int code)
{
    if (code < 0 || code > 255)
        return;
    keys[code] = true;
    switch (code) {
    case 104: gShowShadowVolumes = !gShowShadowVolumes; break;
    case 2: gShowDebugText = !gShowDebugText; break;
    case 3: gWireframe = !gWireframe; break;
    default: break;
    }
    if (state == NameEntry)
        typeNameCharacter(code);
}

void KesGame::typeNameCharacter(int code)
{
    if (code == 8) {
        if (!playerName.empty())
            playerName.pop_back();
    } else if (code >= 32 && code <= 126 && playerName.size() < 8) {
        playerName.push_back(char(code));
    }
}

void KesGame::keyUp(int code)
{
    if (code < 0 || code > 255)
        return;
    keys[code] = false;
}

void KesGame::quit()
{
}

void KesGame::mouseButton(int button, int buttonState)
{
    const bool leftRelease = button == 0 && buttonState == 1;
    const int x = mouseX;
    const int y = 600 - mouseY;
    if (state == Menu && leftRelease) {
        if (x > 200 && x < 600 && y > 200 && y < 250)
            state = Highscores;
        else if (x > 320 && x < 480 && y > 100 && y < 150)
            std::exit(0);
    } else if (state == Highscores && leftRelease) {
        if (x > 50 && x < 600 && y > 50 && y < 120)
            state = Menu;
    } else if (state == NameEntry && leftRelease) {
        if (x > 50 && x < 600 && y > 50 && y < 120) {
            highscores.add(static_cast<int>(score), playerName);
            highscores.save();
            state = Highscores;
        }
    }
}
