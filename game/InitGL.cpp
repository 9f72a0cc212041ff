// The display start-up. This file is compiled once per program: the windowed
// build opens an 800x600 window, KES_FULLSCREEN builds enter game mode.
#include "Window.h"

#include "Platform.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <cstdlib>

namespace {

void openWindow()
{
    // Without a window manager the window would land at (-1, -1).
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(800, 600);
    glutCreateWindow("Kestrun");
}

#ifdef KES_FULLSCREEN
// Game mode needs that exact screen mode; where the display cannot switch
// (virtual servers, screens without the mode) the game still runs full
// screen in a window.
void openDisplay()
{
    glutGameModeString("800x600:16@100");
    if (glutGameModeGet(GLUT_GAME_MODE_POSSIBLE) && glutEnterGameMode() != 0)
        return;
    appendErrorLog("Error initGL\n", "\tgame mode 800x600:16@100 not possible, using a full-screen window\n");
    openWindow();
    glutFullScreen();
}
#else
void openDisplay() { openWindow(); }
#endif

}  // namespace

void initGL()
{
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    openDisplay();
    registerCallbacks();
    glutIgnoreKeyRepeat(1);
    if (glewInit() != GLEW_OK) {
        appendErrorText("Error initGL\n\terr != GLEW_OK\n");
        std::exit(1);
    }
    glutIdleFunc(onDisplay);
    setFixedGlState();
    detectCapabilities();
}
