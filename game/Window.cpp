/*
 * Connects the window library to the game: registerCallbacks routes display, reshape, key and
 * mouse events to the single gTheGame, and events reach the game only once that pointer is set.
 * Reshape stores the window size that scaleMouse then uses to map mouse points onto the 800x600
 * screen. detectCapabilities reads the GL extension string to set the two-sided stencil and
 * point-sprite flags, so it needs a current GL context.
 */
#include "Window.h"

#include "KesGame.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <cstdlib>
#include <string>

KesGame* gTheGame = nullptr;
// gWindowWidth, gWindowHeight and gStencilTwoSideSupported live in
// models/KesDisplay.cpp, where the model and world drawing link them.
// gPointSpritesSupported lives with the snow that reads it (KesParticleSystem).

bool extensionListHas(const char* list, const char* name)
{
    if (!list || !name || !*name)
        return false;
    // A copy of its own, sized from the string: drivers' lists run to kilobytes.
    std::string copy(list);
    const std::string wanted(name);
    size_t start = 0;
    // start may reach one past the end, so an empty word after a trailing space is also tested; it
    // cannot match, because empty names are rejected above.
    while (start <= copy.size()) {
        size_t end = copy.find(' ', start);
        if (end == std::string::npos)
            end = copy.size();
        // Only whole words match: GL_EXT_stencil does not match GL_EXT_stencil_wrap.
        if (copy.compare(start, end - start, wanted) == 0 && end - start == wanted.size())
            return true;
        start = end + 1;
    }
    return false;
}

bool isExtensionSupported(const char* name)
{
    const GLubyte* list = glGetString(GL_EXTENSIONS);
    return extensionListHas(reinterpret_cast<const char*>(list), name);
}

bool extensionPairListed(const char* list, const char* first, const char* second)
{
    // Both names must be listed; a null list makes each check false.
    return extensionListHas(list, first) && extensionListHas(list, second);
}

bool extensionPairSupported(const char* first, const char* second)
{
    return extensionPairListed(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), first, second);
}

void detectCapabilities()
{
    gStencilTwoSideSupported = extensionPairSupported("GL_EXT_stencil_two_side", "GL_EXT_stencil_wrap");
    gPointSpritesSupported = extensionPairSupported("GL_ARB_point_sprite", "GL_ARB_point_parameters");
}

bool scaleMouse(int x, int y, int width, int height, int& virtualX, int& virtualY)
{
    // A zero-sized window leaves the stored mouse position as it was.
    if (width <= 0 || height <= 0)
        return false;
    // Window pixels are scaled to the 800x600 screen: x 400 in a window 1600 wide becomes
    // 400*800/1600 = 200. y is scaled the same way but not flipped.
    virtualY = y * 600 / height;
    virtualX = x * 800 / width;
    return true;
}

bool isForwardedSpecialKey(int code)
{
    // F1 to F12, then the arrows, Page Up, Page Down, Home, End and Insert; every other special
    // key is dropped.
    return (code >= 1 && code <= 12) || (code >= 100 && code <= 108);
}

void registerCallbacks()
{
    glutReshapeFunc(onReshape);
    glutDisplayFunc(onDisplay);
    glutKeyboardFunc(onKey);
    glutSpecialFunc(onSpecialKey);
    glutKeyboardUpFunc(onKeyUp);
    glutSpecialUpFunc(onSpecialKeyUp);
    glutMotionFunc(onMouseMotion);
    // Moves with or without a button held both update the mouse position.
    glutPassiveMotionFunc(onMouseMotion);
    glutMouseFunc(onMouseButton);
}

void setFixedGlState()
{
    setRaceDrawingState();
    setRacePerspective();
    const GLfloat lightFromAbove[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    // A w of 0 makes the light directional, shining along +y from straight above.
    glLightfv(GL_LIGHT0, GL_POSITION, lightFromAbove);
}

void onDisplay()
{
    if (gTheGame)
        gTheGame->runFrame();
}

void onReshape(int width, int height)
{
    gWindowWidth = width;
    gWindowHeight = height;
}

void onKey(unsigned char key, int, int)
{
    if (!gTheGame)
        return;
    // Escape lets the game quit, then ends the process at once.
    if (key == 27) {
        gTheGame->quit();
        std::exit(0);
    }
    gTheGame->keyDown(key);
}

void onSpecialKey(int key, int, int)
{
    if (gTheGame && isForwardedSpecialKey(key))
        gTheGame->keyDown(key);
}

void onKeyUp(unsigned char key, int, int)
{
    if (gTheGame)
        gTheGame->keyUp(key);
}

void onSpecialKeyUp(int key, int, int)
{
    if (gTheGame && isForwardedSpecialKey(key))
        gTheGame->keyUp(key);
}

void onMouseMotion(int x, int y)
{
    if (gTheGame)
        scaleMouse(x, y, gWindowWidth, gWindowHeight, gTheGame->mouseX, gTheGame->mouseY);
}

void onMouseButton(int button, int state, int, int)
{
    if (gTheGame)
        gTheGame->mouseButton(button, state);
}
