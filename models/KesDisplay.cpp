/*
 * Holds the display globals and sets the fixed-function projection and drawing state that race
 * frames use. Each perspective call replaces the projection matrix and then makes the model-view
 * matrix current again.
 */
#include "KesDisplay.h"

#include <GL/glew.h>
#include <GL/glu.h>

int gWindowWidth = 800;
int gWindowHeight = 600;
bool gStencilTwoSideSupported = false;

namespace {

// The near plane stays at 1 for both views. Only the aspect ratio and the far plane change between
// the full and the split perspective.
void setPerspective(double aspect, double farPlane)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, aspect, 1.0, farPlane);
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace

void setRacePerspective() { setPerspective(1.3333, 2000.0); }

void setSplitRacePerspective() { setPerspective(2.666, 1000.0); }

void setRaceDrawingState()
{
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glClearDepth(1.0);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glAlphaFunc(GL_EQUAL, 0.0f);
    glDisable(GL_BLEND);
}
