// The display start-up. This file is compiled once per program: the windowed
// build opens an 800x600 window, KES_FULLSCREEN builds enter game mode.
#include "Window.h"

#include "Platform.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/XKBlib.h>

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

// With the keyboard's auto-repeat on, X sends a held key as release and
// press pairs. freeglut drops a pair only while the key is still down when
// it reads the release, so on a frame slower than the repeat rate the pairs
// queued before the real release reached the game as fresh presses (a held
// w typed "www" into the name). Asked for detectable auto-repeat, X sends
// presses alone; keyDown then ignores those of a key already down.
void askForPressOnlyRepeats()
{
    Display* display = glXGetCurrentDisplay();
    Bool supported = False;
    if (display)
        XkbSetDetectableAutoRepeat(display, True, &supported);
}

}  // namespace

void initGL()
{
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    openDisplay();
    registerCallbacks();
    glutIgnoreKeyRepeat(1);
    askForPressOnlyRepeats();
    if (glewInit() != GLEW_OK) {
        appendErrorText("Error initGL\n\terr != GLEW_OK\n");
        std::exit(1);
    }
    glutIdleFunc(onDisplay);
    setFixedGlState();
    detectCapabilities();
}
