#include "KesGame.h"

#include "KesTexture.h"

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
    case 4: toggleTextureFilter(); break;
    case 5: toggleMipmaps(); break;
    default: break;
    }
    if (state == Race || state == SplitRace)
        raceKey(code);
    if (state == NameEntry)
        typeNameCharacter(code);
}

// The race music's volume; setVolume keeps it within 0 to 1.
void KesGame::raceKey(int code)
{
    switch (code) {
    case 43: raceMusic.setVolume(raceMusic.getVolume() * 1.33f); break;
    case 45: raceMusic.setVolume(raceMusic.getVolume() * 0.33f); break;
    default: break;
    }
}

// Start-up already chose linear filtering with mipmaps, so the first press
// of F4 or F5 keeps the settings and the second one switches.
void KesGame::toggleTextureFilter()
{
    if (gFilterNearestNext)
        setTextureFilterNearest();
    else
        setTextureFilterLinear();
    gFilterNearestNext = !gFilterNearestNext;
}

void KesGame::toggleMipmaps()
{
    if (gMipmapsOffNext)
        disableMipmaps();
    else
        enableMipmaps();
    gMipmapsOffNext = !gMipmapsOffNext;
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

// Escape: release what loading has made so far (nothing before step 1).
void KesGame::quit()
{
    for (int slot = Pickup; slot <= Praise; ++slot)
        sounds[slot].release();
    raceMusic.setVolume(0.0f);
    raceMusic.close();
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
