#include "KesGame.h"
#include "KesTexture.h"
#include "Platform.h"
#include "Window.h"

#include <GL/freeglut.h>

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    initGL();
    // The leak check at exit can then still name the driver's allocations.
    keepGraphicsDriversLoaded();
    // Every texture from now on is filtered linearly with mipmaps, until F4/F5.
    setTextureFilterLinear();
    enableMipmaps();
    gTheGame = new KesGame();
    glutMainLoop();
    return 0;
}
