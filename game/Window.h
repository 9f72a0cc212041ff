#pragma once
// Program entry glue: the window library's callbacks, the display start-up
// and the globals other parts of the game read.

#include "KesDisplay.h"        // gWindowWidth, gWindowHeight, gStencilTwoSideSupported
#include "KesParticleSystem.h"  // gPointSpritesSupported

class KesGame;

extern KesGame* gTheGame;

// Opens the display (window or game mode), registers the callbacks and sets
// the fixed GL state. Built twice: windowed and full screen.
void initGL();

// True when name is one of the blank-separated names of the driver's
// extension string.
bool isExtensionSupported(const char* name);

// Whole-name, case-sensitive search in a blank-separated list; a null list
// has no names.
bool extensionListHas(const char* list, const char* name);

// Both extensions of a pair must be in the list; the second is only looked
// for when the first is there.
bool extensionPairListed(const char* list, const char* first, const char* second);

// The same for the driver's extension string.
bool extensionPairSupported(const char* first, const char* second);

// The window position in pixels scaled to the 800x600 virtual screen,
// truncating. Returns false (and leaves the outputs alone) while the window
// has no size.
bool scaleMouse(int x, int y, int width, int height, int& virtualX, int& virtualY);

// Special keys the game knows: F1-F12 (1-12) and the arrow and navigation
// keys (100-108). freeglut's extra codes 109-119 (Shift, Ctrl, Alt, keypad 5,
// ...) would otherwise type letters.
bool isForwardedSpecialKey(int code);

// Sets the two capability flags from the driver's extension string.
void detectCapabilities();

void registerCallbacks();
void setFixedGlState();

void onDisplay();
void onReshape(int width, int height);
void onKey(unsigned char key, int x, int y);
void onSpecialKey(int key, int x, int y);
void onKeyUp(unsigned char key, int x, int y);
void onSpecialKeyUp(int key, int x, int y);
void onMouseMotion(int x, int y);
void onMouseButton(int button, int state, int x, int y);
