// Drawing a mesh's ranges for every copy of its model: the moving instances,
// the placed scenery copies and the collectible copies, each under its own
// matrix, all from the model's vertex buffers.

#include "KesMesh.h"

#include "KesBoxEdges.h"
#include "KesBufferBinding.h"
#include "KesInstance.h"
#include "KesKeyframeNode.h"
#include "KesObject.h"

// World headers, fields and multMatrix only: a view draws the copies near its player.
#include "KesActionObject.h"
#include "KesPlacedObject.h"

#include <GL/glew.h>

#include <cstdio>

namespace {

bool hasRange(const KesMesh& mesh, int range)
{
    return range >= 0 && static_cast<size_t>(range) < mesh.rangeStarts.size() &&
           static_cast<size_t>(range) < mesh.rangeCounts.size();
}

void drawTriangles(const KesMesh& mesh, int range)
{
    glDrawArrays(GL_TRIANGLES, mesh.rangeStarts[range] * 3, mesh.rangeCounts[range] * 3);
}

void bindOwnerBuffersIfNeeded(KesObject* owner)
{
    if (gBoundModelId != owner->id) {
        owner->bindBuffers();
    }
    gBoundModelId = owner->id;
}

void applyNodeAt(const KesMesh& mesh, float frame)
{
    if (mesh.node != nullptr) {
        mesh.node->applyFrame(frame);
        mesh.node->translatePivot();
    }
}

// Instances are animated: their meshes go through the node at the
// instance's frame every time they are drawn.
void drawMovingCopy(const KesMesh& mesh, const KesInstance& instance, int range)
{
    glPushMatrix();
    instance.applyTransform();
    mesh.owner->translateCenter();
    applyNodeAt(mesh, instance.frame);
    glMultMatrixf(mesh.meshMatrix.m);
    drawTriangles(mesh, range);
    glPopMatrix();
}

// Placed and collectible models are loaded with centre, node and pivot
// baked into the mesh matrix.
template <typename Copy>
void drawStaticCopy(const KesMesh& mesh, Copy& copy, int range)
{
    glPushMatrix();
    copy.multMatrix();
    glMultMatrixf(mesh.meshMatrix.m);
    drawTriangles(mesh, range);
    glPopMatrix();
}

bool placedIsNear(const KesPlacedObject& copy, int view)
{
    return copy.inView && (view == 0 ? copy.near1 : copy.near2) != 0;
}

bool collectibleIsVisible(const KesActionObject& copy, int view)
{
    return copy.inView && (view == 0 ? copy.visible1 : copy.visible2) != 0;
}

void drawPlacedCopies(const KesMesh& mesh, int range, int view)
{
    for (KesPlacedObject* copy : mesh.owner->placedObjects) {
        if (placedIsNear(*copy, view)) {
            bindOwnerBuffersIfNeeded(mesh.owner);
            drawStaticCopy(mesh, *copy, range);
        }
    }
}

void drawCollectibleCopies(const KesMesh& mesh, int range, int view)
{
    for (KesActionObject* copy : mesh.owner->actionObjects) {
        if (collectibleIsVisible(*copy, view)) {
            bindOwnerBuffersIfNeeded(mesh.owner);
            drawStaticCopy(mesh, *copy, range);
        }
    }
}

void drawMovingCopy(const KesMesh& mesh, const KesInstance* instance, int range)
{
    bindOwnerBuffersIfNeeded(mesh.owner);
    drawMovingCopy(mesh, *instance, range);
}

}  // namespace

void KesMesh::drawRange(int range)
{
    if (owner == nullptr || !hasRange(*this, range)) {
        return;
    }
    // One view: only the first instance, the one the player rides.
    if (!owner->instances.empty()) {
        drawMovingCopy(*this, owner->instances.front(), range);
    }
    drawPlacedCopies(*this, range, 0);
    drawCollectibleCopies(*this, range, 0);
}

void KesMesh::drawRange(int range, int view)
{
    if (owner == nullptr || !hasRange(*this, range)) {
        return;
    }
    for (const KesInstance* instance : owner->instances) {
        drawMovingCopy(*this, instance, range);
    }
    drawPlacedCopies(*this, range, view);
    drawCollectibleCopies(*this, range, view);
}

void KesMesh::drawRangePlaced(int range, int view)
{
    if (owner == nullptr || !hasRange(*this, range)) {
        return;
    }
    // The masked draw binds the buffers of its first mesh's model on both
    // texture units. A material shared by several models also has ranges of
    // other models: those must not be drawn from the first model's buffers.
    if (gBoundModelId != owner->id) {
        bindOwnerBuffersMultitexture();
    }
    for (KesPlacedObject* copy : owner->placedObjects) {
        if (placedIsNear(*copy, view)) {
            drawStaticCopy(*this, *copy, range);
        }
    }
}

void KesMesh::drawAllRanges()
{
    glPushMatrix();
    for (size_t r = 0; r < rangeStarts.size() && r < rangeCounts.size(); ++r) {
        drawTriangles(*this, static_cast<int>(r));
    }
    glPopMatrix();
}

void KesMesh::drawLocal()
{
    glPushMatrix();
    applyNodeAt(*this, 0.0f);
    glMultMatrixf(meshMatrix.m);
    for (size_t r = 0; r < rangeStarts.size() && r < rangeCounts.size(); ++r) {
        drawTriangles(*this, static_cast<int>(r));
    }
    glPopMatrix();
}

void KesMesh::drawAtFrameZero()
{
    drawLocal();
}

void KesMesh::bindOwnerBuffersMultitexture()
{
    if (owner == nullptr) {
        return;
    }
    owner->bindBuffersMultitexture();
    gBoundModelId = owner->id;
}

void KesMesh::flipFlaggedFaces()
{
    for (int f = 0; f < faceCount && static_cast<size_t>(4 * f + 3) < faces.size(); ++f) {
        uint16_t* face = &faces[4 * f];
        if (face[3] == 7) {
            uint16_t first = face[0];
            face[0] = face[2];
            face[2] = first;
        } else {
            std::printf("%d\n", f);
        }
    }
}

void KesMesh::drawBoundingBox() const
{
    const float* lo = bboxMin;
    const float* hi = bboxMax;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glColor3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_LINES);
    emitBoxEdges(lo, hi);
    float centre[3] = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
    glColor3f(1.0f, 1.0f, 1.0f);
    glVertex3fv(centre);
    glVertex3f(centre[0], centre[1], centre[2] + 1000.0f);
    glEnd();
    glPopAttrib();
}
