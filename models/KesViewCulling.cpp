/*
 * Turns the current projection and model-view matrices into six unit-normal clip planes and
 * rejects spheres or boxes that lie wholly behind any one plane. markCopiesInView passes each copy
 * of every model to copyOutside, which moves and scales the model's bounding sphere by the copy's
 * column-major transform, and stores the answer in the copy's inView flag; markAllCopiesInView
 * sets every such flag to true. fromGl reads live GL state, so the frustum must be built while the
 * matrices of the view being drawn are current.
 */
#include "KesViewCulling.h"

// The world's copies: their transforms and in-view flags only (no world code).
#include "KesActionObject.h"
#include "KesMatrix.h"
#include "KesMesh.h"
#include "KesObject.h"
#include "KesPlacedObject.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace {

// The sphere the copy's model occupies, moved and scaled as the copy is.
bool copyOutside(const KesViewFrustum& frustum, const KesObject& model, const KesTransform& transform)
{
    // The world centre is the column-major matrix applied to the model centre with w = 1: m[r],
    // m[4 + r] and m[8 + r] form row r, and m[12 + r] is the translation.
    const float* centre = model.copyBoundCentre();
    const float* m = transform.glMatrix();
    float world[3];
    for (int r = 0; r < 3; ++r)
        world[r] = m[r] * centre[0] + m[4 + r] * centre[1] + m[8 + r] * centre[2] + m[12 + r];
    // The radius grows by the longest basis column, so a non-uniform scale still leaves the model
    // inside the sphere; columns of length 2, 1 and 1 double the radius.
    float scale = 0.0f;
    for (int c = 0; c < 3; ++c)
        scale = std::max(scale, std::sqrt(m[4 * c] * m[4 * c] + m[4 * c + 1] * m[4 * c + 1] + m[4 * c + 2] * m[4 * c + 2]));
    // A little more for the rounding of the renderer's clipping.
    return frustum.sphereOutside(world, model.copyBoundRadius() * scale * 1.01f + 1.0f);
}

}  // namespace

KesViewFrustum KesViewFrustum::fromGl()
{
    float modelview[16], projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    return KesViewFrustum(modelview, projection);
}

KesViewFrustum::KesViewFrustum(const float modelview[16], const float projection[16])
{
    KesMatrix clip;
    clip.set(projection);
    KesMatrix view;
    view.set(modelview);
    clip.multiply(view);
    // Row r of the clip matrix: clip.m[r], m[4 + r], m[8 + r], m[12 + r].
    auto row = [&](int r, int i) { return clip.m[4 * i + r]; };
    // Planes come out in the order w + x, w - x, w + y, w - y, w + z, w - z, that is left, right,
    // bottom, top, near, far.
    int plane = 0;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {1.0f, -1.0f}) {
            // w + x >= 0 (left), w - x >= 0 (right), and so on.
            float length = 0.0f;
            for (int i = 0; i < 4; ++i) {
                planes[plane][i] = row(3, i) + side * row(axis, i);
                if (i < 3)
                    length += planes[plane][i] * planes[plane][i];
            }
            // Dividing by the normal's length turns each plane value into a signed distance, so
            // sphereOutside can compare it with a radius; a zero-length normal leaves an all-zero
            // plane that never rejects anything.
            length = std::sqrt(length);
            for (int i = 0; i < 4; ++i)
                planes[plane][i] = length > 0.0f ? planes[plane][i] / length : 0.0f;
            ++plane;
        }
}

bool KesViewFrustum::sphereOutside(const float centre[3], float radius) const
{
    // Each plane is tested on its own, so a sphere is rejected only when its centre lies more than
    // the radius behind a single plane.
    for (const float* p : planes)
        if (p[0] * centre[0] + p[1] * centre[1] + p[2] * centre[2] + p[3] < -radius)
            return true;
    return false;
}

bool KesViewFrustum::boxOutside(const float low[3], const float high[3]) const
{
    for (const float* p : planes) {
        // The corner furthest along the plane's normal.
        const float x = p[0] >= 0.0f ? high[0] : low[0];
        const float y = p[1] >= 0.0f ? high[1] : low[1];
        const float z = p[2] >= 0.0f ? high[2] : low[2];
        // If even the corner furthest along the normal is behind the plane, every corner is, so
        // the whole box is outside.
        if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0.0f)
            return true;
    }
    return false;
}

void markCopiesInView(const std::vector<KesObject*>& models, const KesViewFrustum& frustum)
{
    for (const KesObject* model : models) {
        if (model == nullptr)
            continue;
        for (KesPlacedObject* copy : model->placedObjects)
            copy->inView = !copyOutside(frustum, *model, copy->transform);
        for (KesActionObject* copy : model->actionObjects)
            copy->inView = !copyOutside(frustum, *model, copy->transform);
    }
}

void markAllCopiesInView(const std::vector<KesObject*>& models)
{
    for (const KesObject* model : models) {
        if (model == nullptr)
            continue;
        for (KesPlacedObject* copy : model->placedObjects)
            copy->inView = true;
        for (KesActionObject* copy : model->actionObjects)
            copy->inView = true;
    }
}
