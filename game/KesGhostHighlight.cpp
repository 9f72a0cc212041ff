// The ghost of a ghost race: the model at the track's current matrix marks
// its visible pixels in the stencil buffer, and one translucent quad over
// the whole view tints exactly those pixels. The stencil clear and the quad
// are cut to the window rectangle of the ghost's box, so a small or distant
// ghost costs few pixels. A model member drawn here, beside the ghost track,
// so that the models never need the game's headers.

#include "KesObject.h"

#include "KesBufferBinding.h"
#include "KesGhostTrack.h"
#include "KesMesh.h"
#include "KesShadowPass.h"
#include "KesShadowScissor.h"

#include <GL/glew.h>

bool gScissorGhostHighlight = true;

namespace {

// Where the meshes can be drawn under the current matrices: the window
// rectangle of their box at frame 0, as drawLocal places them.
KesWindowRect windowRectOf(const std::vector<KesMesh*>& meshes)
{
    KesVolumeSweep box;
    const float still[3] = {0.0f, 0.0f, 0.0f};
    for (const KesMesh* mesh : meshes) {
        if (mesh->vertexCount == 0)
            continue;
        float low[3], high[3];
        mesh->getTransformedBounds(low, high, true);
        box.add(low, high, still);
    }
    float modelview[16], projection[16];
    int viewport[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const KesHiddenBox nothingHidden = [](const float*, const float*, const float*) { return false; };
    return shadowScissorRect({box}, modelview, projection, viewport, nothingHidden);
}

}  // namespace

void KesObject::drawHighlight(KesGhostTrack* ghost)
{
    glPushMatrix();
    if (ghost != nullptr) {
        ghost->applyTransform();
    }
    translateCenter();
    if (gScissorGhostHighlight) {
        const KesWindowRect rect = windowRectOf(meshes);
        glEnable(GL_SCISSOR_TEST);
        glScissor(rect.x, rect.y, rect.width, rect.height);
    }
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
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
}
