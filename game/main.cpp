#include "KesGame.h"
#include "Window.h"

#include <GL/freeglut.h>

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    initGL();
    gTheGame = new KesGame();
    glutMainLoop();
    return 0;
}
