// The ghost of a ghost race: the model at the track's current matrix marks
// its visible pixels in the stencil buffer, and one translucent quad over
// the whole view tints exactly those pixels. A model member drawn here,
// beside the ghost track, so that the models never need the game's headers.

#include "KesObject.h"

#include "KesBufferBinding.h"
#include "KesGhostTrack.h"
#include "KesMesh.h"
#include "KesShadowPass.h"

#include <GL/glew.h>

void KesObject::drawHighlight(KesGhostTrack* ghost)
{
    glClear(GL_STENCIL_BUFFER_BIT);
    bindBuffers();
    // The next range draw of any model binds its own buffers again.
    invalidateBufferBinding();

    // Depth test and writes stay as the caller has them: only the parts in
    // front of the scene drawn so far are marked.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glPushMatrix();
    if (ghost != nullptr) {
        ghost->applyTransform();
    }
    translateCenter();
    for (KesMesh* mesh : meshes) {
        mesh->drawLocal();
    }

    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glColor4f(1.0f, 1.0f, 0.0f, 0.4f);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glStencilFunc(GL_NOTEQUAL, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glLoadIdentity();
    drawFullViewStrip();
    glPopMatrix();

    glDisable(GL_BLEND);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
}
