// Stencil shadow volumes: the edge adjacency built once at load and, per
// frame, the quads extruded from the silhouette of each mesh's lit side.
// Finding the silhouette is plain arithmetic (testable without GL); only
// the matrix push and the quads themselves go to GL.

#include "KesMesh.h"
#include "KesObject.h"

#include "KesDisplay.h"
#include "KesInstance.h"
#include "KesKeyframeNode.h"
#include "KesShadowPass.h"
#include "KesTransform.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

// How far the volumes reach, in the mesh's own units. The stored and the
// frame-0 variants reach less.
constexpr float kVolumeExtrusion = 100000.0f;
constexpr float kShortVolumeExtrusion = 10000.0f;

// One mesh of exactly this many edges is sent as two quad lists, split here.
constexpr size_t kSplitMeshEdges = 3156;
constexpr size_t kSplitAtEdge = 2400;

// Meshes at these positions cast no volume in the two-pass form.
bool skippedInTwoPass(size_t meshPosition)
{
    return meshPosition == 6 || meshPosition == 7;
}

// The same two vertices in either order give the same key.
uint32_t edgeKey(uint16_t a, uint16_t b)
{
    return a < b ? (uint32_t(a) << 16) | b : (uint32_t(b) << 16) | a;
}

KesMatrix matrixOf(const KesTransform& transform)
{
    KesMatrix matrix;
    transform.applyTo(matrix);
    return matrix;
}

void emitQuads(const float* corners, size_t floatCount)
{
    if (floatCount == 0) {
        return;
    }
    glBegin(GL_QUADS);
    for (size_t i = 0; i + 3 <= floatCount; i += 3) {
        glVertex3fv(corners + i);
    }
    glEnd();
}

void emitQuads(const std::vector<float>& corners)
{
    emitQuads(corners.data(), corners.size());
}

// With back-face culling on: the sides facing the viewer count up where they
// pass the depth test, then (front face flipped) the sides facing away count
// down. The front face is left clockwise; the caller restores it.
void emitTwoPass(const std::vector<float>& corners, size_t splitAt)
{
    glFrontFace(GL_CCW);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    emitQuads(corners.data(), splitAt);
    emitQuads(corners.data() + splitAt, corners.size() - splitAt);
    glFrontFace(GL_CW);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    emitQuads(corners.data(), splitAt);
    emitQuads(corners.data() + splitAt, corners.size() - splitAt);
}

void emitTwoPass(const std::vector<float>& corners)
{
    emitTwoPass(corners, corners.size());
}

void emitPlaced(const KesMatrix& placement, const std::vector<float>& corners)
{
    glPushMatrix();
    glMultMatrixf(placement.m);
    emitQuads(corners);
    glPopMatrix();
}

}  // namespace

void KesMesh::buildEdgeList()
{
    edges.clear();
    edgeArray.clear();
    litFaces.clear();
    silhouetteQuads.clear();
    if (faceCount <= 0 || faces.size() < size_t(faceCount) * 4) {
        return;
    }
    // Every face under each of its edges, sorted by edge and then by face:
    // the neighbour of an edge is the highest other face sharing it (faces
    // meet where loading welded equal vertices; orientation plays no part).
    std::vector<std::pair<uint32_t, int>> facesByEdge;
    facesByEdge.reserve(size_t(faceCount) * 3);
    for (int f = 0; f < faceCount; ++f) {
        const uint16_t* face = &faces[size_t(f) * 4];
        for (int corner = 0; corner < 3; ++corner) {
            facesByEdge.emplace_back(edgeKey(face[corner], face[(corner + 1) % 3]), f);
        }
    }
    std::sort(facesByEdge.begin(), facesByEdge.end());

    edges.reserve(size_t(faceCount) * 3);
    for (int f = 0; f < faceCount; ++f) {
        const uint16_t* face = &faces[size_t(f) * 4];
        for (int corner = 0; corner < 3; ++corner) {
            const uint16_t a = face[corner];
            const uint16_t b = face[(corner + 1) % 3];
            const uint32_t key = edgeKey(a, b);
            // The entries of this edge end before the first entry of the next.
            auto end = std::upper_bound(facesByEdge.begin(), facesByEdge.end(),
                                        std::make_pair(key, std::numeric_limits<int>::max()));
            int neighbour = -1;
            for (auto it = end; it != facesByEdge.begin();) {
                --it;
                if (it->first != key) {
                    break;
                }
                if (it->second != f) {
                    neighbour = it->second;
                    break;
                }
            }
            edges.push_back(KesMeshEdge{a, b, f, neighbour});
        }
    }
    edgeArray = edges;
    litFaces.assign(size_t(faceCount), 0);
}

bool KesMesh::hasEdgeList() const
{
    return faceCount > 0 && edgeArray.size() == size_t(faceCount) * 3 && faceNormals.size() >= size_t(faceCount) * 3 &&
           litFaces.size() == size_t(faceCount);
}

KesMatrix KesMesh::volumePlacement(const KesMatrix& placement, float frame) const
{
    KesMatrix matrix = placement;
    if (owner != nullptr) {
        matrix.translate(-owner->center[0], -owner->center[1], -owner->center[2]);
    }
    if (node != nullptr) {
        matrix.multiply(node->matrixAt(frame));
        matrix.translate(-node->pivot_point[0], -node->pivot_point[1], -node->pivot_point[2]);
    }
    matrix.multiply(meshMatrix);
    return matrix;
}

void KesMesh::classifyFaces(const KesMatrix& placement, const KesVector& light, bool strictlyFacing)
{
    // The transpose turns a world direction back through the placement's
    // rotation; normalizing takes out a uniform scale.
    KesMatrix toMesh = placement;
    toMesh.invertRotation();
    KesVector local(light.x, light.y, light.z);
    toMesh.transformPoint(local);
    local.normalize();
    meshLight = local;
    litFaces.resize(size_t(std::max(faceCount, 0)));
    for (int f = 0; f < faceCount; ++f) {
        const float facing = meshLight.dot(&faceNormals[size_t(f) * 3]);
        litFaces[size_t(f)] = (strictlyFacing ? facing > 0.0f : facing >= 0.0f) ? 1 : 0;
    }
}

int KesMesh::buildSilhouetteQuads(float extrusion, size_t firstEdge, size_t endEdge)
{
    silhouetteQuads.clear();
    if (!hasEdgeList()) {
        return 0;
    }
    endEdge = std::min(endEdge, edgeArray.size());
    const float away[3] = {meshLight.x * extrusion, meshLight.y * extrusion, meshLight.z * extrusion};
    for (size_t e = firstEdge; e < endEdge; ++e) {
        const KesMeshEdge& edge = edgeArray[e];
        if (!litFaces[size_t(edge.face)] || (edge.neighbour >= 0 && litFaces[size_t(edge.neighbour)])) {
            continue;
        }
        const float* a = &vertices[size_t(edge.vertexA) * 3];
        const float* b = &vertices[size_t(edge.vertexB) * 3];
        silhouetteQuads.insert(silhouetteQuads.end(), {b[0], b[1], b[2], a[0], a[1], a[2],
                                                        a[0] - away[0], a[1] - away[1], a[2] - away[2],
                                                        b[0] - away[0], b[1] - away[1], b[2] - away[2]});
    }
    return static_cast<int>(silhouetteQuads.size() / 12);
}

int KesMesh::buildSilhouetteQuads(float extrusion)
{
    return buildSilhouetteQuads(extrusion, 0, edgeArray.size());
}

namespace {

// The silhouette quads of one moving copy's volume, lit along `light`, and
// where the copy draws the mesh; false (and no quads) when there is no such
// copy or no edge list.
bool buildInstanceVolume(KesMesh& mesh, const KesVector& light, unsigned int instance, KesMatrix& placement)
{
    mesh.silhouetteQuads.clear();
    if (mesh.owner == nullptr || instance >= mesh.owner->instances.size() || !mesh.hasEdgeList()) {
        return false;
    }
    const KesInstance& copy = *mesh.owner->instances[instance];
    placement = mesh.volumePlacement(matrixOf(*copy.drawTransform), copy.frame);
    mesh.classifyFaces(placement, light, false);
    mesh.buildSilhouetteQuads(kVolumeExtrusion);
    return true;
}

}  // namespace

void KesMesh::drawShadowVolume(const KesVector& light, unsigned int instance)
{
    KesMatrix placement;
    if (buildInstanceVolume(*this, light, instance, placement)) {
        emitPlaced(placement, silhouetteQuads);
    }
}

bool KesMesh::shadowVolumeReach(const KesVector& light, unsigned int instance, float low[3], float high[3],
                                float reach[3])
{
    KesMatrix placement;
    if (!buildInstanceVolume(*this, light, instance, placement) || silhouetteQuads.size() < 12) {
        return false;
    }
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = std::numeric_limits<float>::max();
        high[axis] = -std::numeric_limits<float>::max();
    }
    // Corners 0 and 1 of each quad lie on the silhouette, 2 and 3 are them
    // moved by one fixed vector, which the placement turns into `reach`.
    for (size_t quad = 0; quad + 12 <= silhouetteQuads.size(); quad += 12) {
        for (size_t corner = 0; corner < 2; ++corner) {
            float p[3] = {silhouetteQuads[quad + 3 * corner], silhouetteQuads[quad + 3 * corner + 1],
                          silhouetteQuads[quad + 3 * corner + 2]};
            placement.transformPoint(p);
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = std::min(low[axis], p[axis]);
                high[axis] = std::max(high[axis], p[axis]);
            }
        }
    }
    float nearCorner[3] = {silhouetteQuads[0], silhouetteQuads[1], silhouetteQuads[2]};
    float farCorner[3] = {silhouetteQuads[9], silhouetteQuads[10], silhouetteQuads[11]};
    placement.transformPoint(nearCorner);
    placement.transformPoint(farCorner);
    for (int axis = 0; axis < 3; ++axis) {
        reach[axis] = farCorner[axis] - nearCorner[axis];
    }
    return true;
}

void KesMesh::drawShadowVolumeTwoPass(const KesVector& light, unsigned int instance)
{
    KesMatrix placement;
    if (!buildInstanceVolume(*this, light, instance, placement)) {
        return;
    }
    glPushMatrix();
    glMultMatrixf(placement.m);
    emitTwoPass(silhouetteQuads);
    glPopMatrix();
}

void KesMesh::drawStoredShadowVolume(unsigned int instance)
{
    silhouetteQuads.clear();
    if (owner == nullptr || instance >= owner->instances.size() || !hasEdgeList()) {
        return;
    }
    const KesInstance& copy = *owner->instances[instance];
    buildSilhouetteQuads(kShortVolumeExtrusion);
    emitPlaced(volumePlacement(matrixOf(*copy.drawTransform), copy.frame), silhouetteQuads);
}

void KesMesh::drawShadowVolumeAllInstances(const KesVector& light)
{
    if (owner == nullptr || !hasEdgeList()) {
        return;
    }
    for (const KesInstance* copy : owner->instances) {
        const KesMatrix placement = volumePlacement(matrixOf(*copy->drawTransform), 0.0f);
        classifyFaces(placement, light, true);
        buildSilhouetteQuads(kShortVolumeExtrusion);
        emitPlaced(placement, silhouetteQuads);
    }
}

void KesMesh::drawShadowVolumeTwoPassAllInstances(const KesVector& light)
{
    if (owner == nullptr || !hasEdgeList()) {
        return;
    }
    const bool split = edgeArray.size() == kSplitMeshEdges;
    std::vector<float> firstPart;
    for (const KesInstance* copy : owner->instances) {
        const KesMatrix placement = volumePlacement(matrixOf(*copy->drawTransform), 0.0f);
        classifyFaces(placement, light, true);
        size_t splitAt = 0;
        if (split) {
            buildSilhouetteQuads(kShortVolumeExtrusion, 0, kSplitAtEdge);
            firstPart.swap(silhouetteQuads);
            buildSilhouetteQuads(kShortVolumeExtrusion, kSplitAtEdge, edgeArray.size());
            splitAt = firstPart.size();
            silhouetteQuads.insert(silhouetteQuads.begin(), firstPart.begin(), firstPart.end());
        } else {
            buildSilhouetteQuads(kShortVolumeExtrusion);
            splitAt = silhouetteQuads.size();
        }
        glPushMatrix();
        glMultMatrixf(placement.m);
        emitTwoPass(silhouetteQuads, splitAt);
        glPopMatrix();
    }
}

void KesMesh::drawShadowVolumeTwoPassAt(const KesTransform& placement, const KesVector& light)
{
    silhouetteQuads.clear();
    if (!hasEdgeList()) {
        return;
    }
    const KesMatrix matrix = volumePlacement(matrixOf(placement), 0.0f);
    classifyFaces(matrix, light, true);
    buildSilhouetteQuads(kShortVolumeExtrusion);
    glPushMatrix();
    glMultMatrixf(matrix.m);
    emitTwoPass(silhouetteQuads);
    glPopMatrix();
}

void KesObject::calcBrothers()
{
    for (KesMesh* mesh : meshes) {
        mesh->buildEdgeList();
    }
}

void KesObject::drawShadowVolumes(const KesVector& light, unsigned int instance)
{
    for (KesMesh* mesh : meshes) {
        mesh->drawShadowVolume(light, instance);
    }
}

void KesObject::drawShadowVolumesTwoPass(const KesVector& light, unsigned int instance)
{
    for (size_t i = 0; i < meshes.size(); ++i) {
        if (!skippedInTwoPass(i)) {
            meshes[i]->drawShadowVolumeTwoPass(light, instance);
        }
    }
}

void KesObject::drawShadowPassTwoSided(KesVector light, unsigned int instance)
{
    if (!gStencilTwoSideSupported) {
        return;
    }
    light.normalize();
    beginTwoSidedShadowStencil(false);
    drawShadowVolumes(light, instance);
    endTwoSidedShadowStencil();
    darkenShadowedPixels();
}

void KesObject::drawShadowPassAllInstances(const KesVector& light)
{
    if (!gStencilTwoSideSupported) {
        return;
    }
    beginTwoSidedShadowStencil(false);
    for (KesMesh* mesh : meshes) {
        mesh->drawShadowVolumeAllInstances(light);
    }
    endTwoSidedShadowStencil();
    darkenShadowedPixels();
}

void KesObject::drawShadowPassTwoPassAt(const KesTransform& placement, const KesVector& light)
{
    beginTwoPassShadowStencil();
    for (size_t i = 0; i < meshes.size(); ++i) {
        if (!skippedInTwoPass(i)) {
            meshes[i]->drawShadowVolumeTwoPassAt(placement, light);
        }
    }
    endTwoPassShadowStencil();
    darkenShadowedPixels();
}

void KesObject::drawStoredShadowVolumes(unsigned int instance)
{
    for (KesMesh* mesh : meshes) {
        mesh->drawStoredShadowVolume(instance);
    }
}
