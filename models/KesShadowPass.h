#pragma once
// The stencil shadow pass around the shadow volumes of KesObject: the
// stencil state of the one-pass form (two-sided stencil, culling off) and of
// the two-pass form (culling on, the volume draw flips the front face), and
// the darkening of every pixel a volume covers to 0.7 of its colour.
//
// A pass is begin...(), the volume draws, end...(), darkenShadowedPixels().
// begin pushes the line, lighting, depth, accumulation, viewport and texture
// attribute groups; darkenShadowedPixels pops them.

#include "KesShadowScissor.h"

#include <vector>

class KesObject;
class KesVector;

// Stencil cleared; lighting and 2D texturing off; depth writes off with
// less-or-equal; colour writes off unless showVolumes; culling off; front
// faces increment and back faces decrement the stencil (with wrap) where
// they pass the depth test. Needs GL_EXT_stencil_two_side.
void beginTwoSidedShadowStencil(bool showVolumes);
void endTwoSidedShadowStencil();  // two-sided test off, front face active
// Stencil cleared; lighting and 2D texturing off; depth writes off with
// less-or-equal; colour writes off; stencil test on, function always.
void beginTwoPassShadowStencil();
void endTwoPassShadowStencil();  // front face back to counter-clockwise
// Pixels whose stencil is not 0 keep 0.7 of their colour. Leaves blending
// and the stencil test off, depth test and writes on with less-or-equal.
void darkenShadowedPixels();

// A triangle strip at z = -2.1 from -100.1 to 100.1 in x and y: the whole
// view under the game's perspectives when drawn with the identity
// model-view matrix.
void drawFullViewStrip();

// One shadow caster: a model and the position of its instance.
struct KesShadowCaster {
    KesObject* model;
    unsigned int instance;
};

// The whole pass for the given casters: one pass with two-sided stencil when
// gStencilTwoSideSupported is set, two passes otherwise; then the darkening.
// showVolumes shows the volume geometry in colour (one-pass form only).
// Leaves face culling as the form leaves it: off after the one-pass form.
// With `hidden` (what cannot be seen from the eye), the stencil clear, the
// volumes and the darkening are cut to the window rectangle the volumes can
// change (the same picture for fewer pixels); not while the volumes show.
void drawStencilShadowPass(const std::vector<KesShadowCaster>& casters, const KesVector& light, bool showVolumes,
                           const KesHiddenBox* hidden = nullptr);
