#include "KesGame.h"

#include "KesMaterial.h"
#include "KesMaterialBatch.h"
#include "KesObject.h"
#include "KesTextureBatch.h"
#include "KesWorld.h"
#include "OwnedList.h"

#include <GL/freeglut.h>

FrameKind frameKindFor(int state)
{
    switch (state) {
    case Loading: return FrameKind::LoadingStep;
    case Race: return FrameKind::RaceScreen;
    case SplitRace: return FrameKind::SplitRaceScreen;
    case Highscores: return FrameKind::HighscoreScreen;
    case NameEntry: return FrameKind::NameEntryScreen;
    default: return FrameKind::MenuScreen;
    }
}

// Everything starts from the member initialisers: the state is Loading and
// no step has run; only the highscore table reads its file now.
KesGame::KesGame() = default;

KesGame::~KesGame()
{
    delete world;
    deleteAll(models);
    // The game itself never ends this way (it exits); the rest of what the
    // loaders made goes too, so a game object can come and go in a test.
    deleteAll(materials);
    deleteAll(materialBatches);
    deleteAll(textureBatches);
    if (lightList != 0) {
        glDeleteLists(lightList, 1);
        lightList = 0;
    }
}

// The font comes with the loading sequence; until then there is no text.
void KesGame::clearText()
{
    if (font)
        font->clear();
}

void KesGame::renderText()
{
    if (font)
        font->render();
}

void KesGame::runFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    switch (frameKindFor(state)) {
    case FrameKind::LoadingStep:
        loadStep();
        break;
    case FrameKind::MenuScreen:
        clearText();
        drawMenu();
        fpsCounter.tick();
        renderText();
        break;
    case FrameKind::RaceScreen:
    case FrameKind::SplitRaceScreen:
        fpsCounter.tick();
        break;
    case FrameKind::HighscoreScreen:
        clearText();
        drawHighscores();
        renderText();
        break;
    case FrameKind::NameEntryScreen:
        clearText();
        drawNameEntry();
        renderText();
        break;
    }
    glutSwapBuffers();
}
