/*
 * Draws stencil shadows for a list of casters. The stencil buffer is cleared and set to count the
 * volume faces that pass the depth test, and each caster's model draws its volumes. A full-view
 * translucent black strip then darkens every pixel whose count is not zero. Two-sided stencil does
 * this in one pass; without it the two-pass path is used. Both begin functions push attributes
 * that darkenShadowedPixels pops, so each begin must be followed by that call.
 */
#include "KesShadowPass.h"

#include "KesDisplay.h"
#include "KesMesh.h"
#include "KesObject.h"
#include "KesVector.h"

#include <GL/glew.h>

namespace {

// Line, lighting, depth buffer, accumulation buffer, viewport and texture.
constexpr GLbitfield kShadowPassAttributes =
    GL_LINE_BIT | GL_LIGHTING_BIT | GL_DEPTH_BUFFER_BIT | GL_ACCUM_BUFFER_BIT | GL_VIEWPORT_BIT | GL_TEXTURE_BIT;
// Pins the combined mask, so the groups saved by the push in beginShadowStencil cannot change
// unnoticed.
static_assert(kShadowPassAttributes == 0x40B44, "attribute groups of the shadow pass");

constexpr GLuint kAllBits = ~0u;

void beginShadowStencil()
{
    // When drawStencilShadowPass has set a scissor, this clear only zeroes that rectangle.
    glClear(GL_STENCIL_BUFFER_BIT);
    glPushAttrib(kShadowPassAttributes);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDepthFunc(GL_LEQUAL);
    // The depth test stays on but writes are off, so volumes are counted against the scene's depth
    // without hiding one another.
    glDepthMask(GL_FALSE);
}

// Depth-pass counting: the stencil function always passes, so every volume fragment that passes
// the depth test changes the count.
void countFaceOnDepthPass(GLenum face, GLenum operation)
{
    glActiveStencilFaceEXT(face);
    glStencilOp(GL_KEEP, GL_KEEP, operation);
    glStencilMask(kAllBits);
    glStencilFunc(GL_ALWAYS, 0, kAllBits);
}

}  // namespace

void beginTwoSidedShadowStencil(bool showVolumes)
{
    beginShadowStencil();
    if (!showVolumes) {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    }
    glDisable(GL_CULL_FACE);
    glEnable(GL_STENCIL_TEST);
    glEnable(GL_STENCIL_TEST_TWO_SIDE_EXT);
    // Back faces decrement and front faces increment, with wrapping, so a pixel inside a volume
    // ends at a non-zero count whichever face is drawn first.
    countFaceOnDepthPass(GL_BACK, GL_DECR_WRAP_EXT);
    // Front last: it stays the active face, so later stencil calls set the
    // state used once the two-sided test is off again.
    countFaceOnDepthPass(GL_FRONT, GL_INCR_WRAP_EXT);
}

void endTwoSidedShadowStencil()
{
    glDisable(GL_STENCIL_TEST_TWO_SIDE_EXT);
}

void beginTwoPassShadowStencil()
{
    beginShadowStencil();
    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Every fragment passes the stencil test; the up and down counting is left to
    // drawShadowVolumesTwoPass.
    glStencilFunc(GL_ALWAYS, 1, kAllBits);
}

void endTwoPassShadowStencil()
{
    // Restores the counter-clockwise front face that the two-pass volume drawing relies on the
    // caller to put back.
    glFrontFace(GL_CCW);
}

void drawFullViewStrip()
{
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3f(-100.1f, 100.1f, -2.1f);
    glVertex3f(-100.1f, -100.1f, -2.1f);
    glVertex3f(100.1f, 100.1f, -2.1f);
    glVertex3f(100.1f, -100.1f, -2.1f);
    glEnd();
}

void darkenShadowedPixels()
{
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glColor4f(0.0f, 0.0f, 0.0f, 0.3f);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    // The source colour is dropped and the destination scaled by 1 - 0.3: a channel at 0.5 becomes
    // 0.35.
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    // Only pixels with a non-zero count are darkened, and the counts are left unchanged.
    glStencilFunc(GL_NOTEQUAL, 0, kAllBits);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glPushMatrix();
    glLoadIdentity();
    drawFullViewStrip();
    glPopMatrix();
    // Pops the groups pushed by beginShadowStencil; blending and the stencil test are not in that
    // set, so they are reset by hand.
    glPopAttrib();
    glDisable(GL_BLEND);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
}

namespace {

// Where the casters' volumes reach, one sweep for each instance position
// (each player's figure).
std::vector<KesVolumeSweep> volumeSweeps(const std::vector<KesShadowCaster>& casters, const KesVector& light)
{
    std::vector<KesVolumeSweep> sweeps;
    for (const KesShadowCaster& caster : casters) {
        if (caster.model == nullptr)
            continue;
        // Sweeps are indexed by instance position, and resizing leaves empty sweeps for positions
        // no caster uses.
        if (sweeps.size() <= caster.instance)
            sweeps.resize(caster.instance + 1);
        for (KesMesh* mesh : caster.model->meshes) {
            float low[3], high[3], reach[3];
            // Only meshes that report a reach widen the sweep.
            if (mesh->shadowVolumeReach(light, caster.instance, low, high, reach))
                sweeps[caster.instance].add(low, high, reach);
        }
    }
    return sweeps;
}

// The stencil clear, the volumes and the darkening cut to the window
// rectangle the volumes can change.
void scissorToVolumes(const std::vector<KesShadowCaster>& casters, const KesVector& light, const KesHiddenBox& hidden)
{
    float modelview[16], projection[16];
    int viewport[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const KesWindowRect rect = shadowScissorRect(volumeSweeps(casters, light), modelview, projection, viewport, hidden);
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.x, rect.y, rect.width, rect.height);
}

}  // namespace

void drawStencilShadowPass(const std::vector<KesShadowCaster>& casters, const KesVector& light, bool showVolumes,
                           const KesHiddenBox* hidden)
{
    // The volumes shown in colour are drawn whole.
    const bool scissored = hidden != nullptr && *hidden && !(showVolumes && gStencilTwoSideSupported);
    if (scissored)
        scissorToVolumes(casters, light, *hidden);
    if (gStencilTwoSideSupported) {
        beginTwoSidedShadowStencil(showVolumes);
        for (const KesShadowCaster& caster : casters) {
            if (caster.model != nullptr) {
                caster.model->drawShadowVolumes(light, caster.instance);
            }
        }
        endTwoSidedShadowStencil();
    } else {
        beginTwoPassShadowStencil();
        for (const KesShadowCaster& caster : casters) {
            if (caster.model != nullptr) {
                caster.model->drawShadowVolumesTwoPass(light, caster.instance);
            }
        }
        endTwoPassShadowStencil();
    }
    // Runs on both paths and also closes the stencil state opened above.
    darkenShadowedPixels();
    if (scissored)
        glDisable(GL_SCISSOR_TEST);
}
