#include "KesGame.h"

#include "KesCamera.h"
#include "KesInstance.h"
#include "KesModelRole.h"
#include "KesMaterial.h"
#include "KesMaterialBatch.h"
#include "KesObject.h"
#include "KesTextureBatch.h"
#include "KesWorld.h"
#include "OwnedList.h"

#include <GL/freeglut.h>
#include <ode/ode.h>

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
    if (sceneryProbe)
        dGeomDestroy(sceneryProbe);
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

// F2 in a race: the mouse, the frame rate, the view and player 1's figure.
void KesGame::queueDebugText()
{
    if (!font)
        return;
    const KesVector view = cameras[0]->direction();
    const KesInstance* player = mount(0);
    const KesVector position = player->transform.getTranslation();
    const float* centre = models[KesModelRole::Mount]->center;
    font->print(0, 0, "mouse pos: %d %d,  fps: %d\n", mouseX, mouseY, fpsCounter.getFps());
    font->print(0, 10, "direction: %f, %f, %f", view.x, view.y, view.z);
    font->print(0, 20, "position: %f, %f, %f", position.x, position.y, position.z);
    font->print(0, 30, "speed: %f,  frame: %f", player->speed, 0.0);
    font->print(0, 40, "movecenter: %f, %f, %f", centre[0], centre[1], centre[2]);
}

void KesGame::runFrame()
{
    // Depth and stencil share their buffer: cleared together it is one fill,
    // the depth alone must keep every stencil value (a software renderer then
    // reads and writes each pixel). Every stencil pass clears its own first.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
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
        clearText();
        if (gWireframe)
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        if (state == Race)
            raceFrame();
        else
            splitRaceFrame();
        if (gWireframe)
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        fpsCounter.tick();
        if (gShowDebugText)
            queueDebugText();
        renderText();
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
