#include "KesDisplay.h"

int gWindowWidth = 800;
int gWindowHeight = 600;
bool gStencilTwoSideSupported = false;
