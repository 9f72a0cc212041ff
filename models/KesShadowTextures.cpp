// Model renders that bypass the material batches: the flat grey silhouette
// baked into a shadow texture, the silhouettes of every placed copy that the
// terrain shadow is rendered from, and one placed copy seen along the light.

#include "KesObject.h"

#include "KesBufferBinding.h"
#include "KesDisplay.h"
#include "KesMesh.h"
#include "KesTexture.h"
#include "KesTransform.h"
#include "Platform.h"

// World header, fields and multMatrix only: silhouettes stand at the placed copies.
#include "KesPlacedObject.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <vector>

namespace {

// The shadow texture is rendered into the bottom-left corner of the window.
constexpr int kShadowTextureSize = 512;
constexpr float kShadowGrey = 0.7f;
// Where the camera of a placed copy's shadow stands, along the light from
// the footprint: inside the far plane, above any scenery model.
constexpr float kLightCameraDistance = 1000.0f;

bool windowHoldsShadowTexture()
{
    return gWindowWidth >= kShadowTextureSize && gWindowHeight >= kShadowTextureSize;
}

// What the game gets when it cannot render a shadow texture: white, which
// the multiplicative shadow blend leaves unchanged.
GLuint createPlainWhiteTexture()
{
    const std::vector<GLubyte> white(size_t(kShadowTextureSize) * kShadowTextureSize * 3, 255);
    const GLuint texture = createClampedLinearTexture();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kShadowTextureSize, kShadowTextureSize, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 white.data());
    return texture;
}

// Grey on white, untextured and unlit, both faces.
void beginFlatSilhouette()
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glColor3f(kShadowGrey, kShadowGrey, kShadowGrey);
}

void endFlatSilhouette()
{
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

// Only positions: nothing else of the model reaches the flat colour.
void usePositionsOnly(GLuint positionsBuffer)
{
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, positionsBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Undoes beginAlphaMask for the flat silhouettes: untextured again.
void endMaskCutOut()
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

KesTexture* maskOf(const KesMesh& mesh, KesTextureList* textures)
{
    if (mesh.maskTexture == 0 || textures == nullptr || mesh.maskTexture < 0 ||
        static_cast<size_t>(mesh.maskTexture) >= textures->size()) {
        return nullptr;
    }
    return (*textures)[size_t(mesh.maskTexture)];
}

void drawMeshesWithMasks(const std::vector<KesMesh*>& meshes, KesTextureList* textures)
{
    for (KesMesh* mesh : meshes) {
        KesTexture* mask = maskOf(*mesh, textures);
        if (mask != nullptr) {
            beginAlphaMask(*mask);
        }
        mesh->drawAllRanges();
        if (mask != nullptr) {
            endMaskCutOut();
        }
    }
}

struct Footprint {
    float minX, maxX, minZ, maxZ, y;
};

// The eight corners of the box under the copy's placement, each slid along
// the light down (or up) to the height of the lowest one.
Footprint footprintAlongLight(const float boxMin[3], const float boxMax[3], const KesMatrix& placement,
                              const KesVector& light)
{
    float corners[8][3];
    float lowest = 0.0f;
    for (int c = 0; c < 8; ++c) {
        float* p = corners[c];
        p[0] = (c & 1) ? boxMax[0] : boxMin[0];
        p[1] = (c & 2) ? boxMax[1] : boxMin[1];
        p[2] = (c & 4) ? boxMax[2] : boxMin[2];
        placement.transformPoint(p);
        lowest = c == 0 ? p[1] : std::min(lowest, p[1]);
    }
    Footprint footprint{0, 0, 0, 0, lowest};
    for (int c = 0; c < 8; ++c) {
        float* p = corners[c];
        // A light parallel to the ground slides nothing (it never reaches it).
        if (light.y != 0.0f) {
            const float along = (p[1] - lowest) / light.y;
            p[0] -= light.x * along;
            p[1] = lowest;
            p[2] -= light.z * along;
        }
        footprint.minX = c == 0 ? p[0] : std::min(footprint.minX, p[0]);
        footprint.maxX = c == 0 ? p[0] : std::max(footprint.maxX, p[0]);
        footprint.minZ = c == 0 ? p[2] : std::min(footprint.minZ, p[2]);
        footprint.maxZ = c == 0 ? p[2] : std::max(footprint.maxZ, p[2]);
    }
    return footprint;
}

}  // namespace

GLuint KesObject::createShadowTexture()
{
    if (!windowHoldsShadowTexture()) {
        appendErrorLog("Error KesObject::createShadowTexture \n", "\twindow %dx%d is smaller than %dx%d: no shadow\n",
                       gWindowWidth, gWindowHeight, kShadowTextureSize, kShadowTextureSize);
        return createPlainWhiteTexture();
    }
    glViewport(0, 0, kShadowTextureSize, kShadowTextureSize);
    glPushMatrix();
    glLoadIdentity();
    beginFlatSilhouette();
    usePositionsOnly(positionsBuffer);

    // Tipped towards the viewer and shrunk, 30 units in front of the eye.
    KesTransform view;
    view.rotateX(-70.0f);
    view.rotateX(-80.0f);
    view.setScale(0.1f);
    view.setTranslation(0.0f, 0.0f, -30.0f);
    view.multMatrix();
    translateCenter();
    if (positionsBuffer != 0) {
        for (KesMesh* mesh : meshes) {
            mesh->drawAllRanges();
        }
    }

    glDisableClientState(GL_VERTEX_ARRAY);
    endFlatSilhouette();
    glPopMatrix();
    invalidateBufferBinding();
    const GLuint texture = copyScreenToTexture(0, 0, kShadowTextureSize, kShadowTextureSize);
    glViewport(0, 0, gWindowWidth, gWindowHeight);
    return texture;
}

GLuint KesObject::createShadowTexture(unsigned int placedCopy, const KesVector& light)
{
    if (placedCopy >= placedObjects.size()) {
        return 0;
    }
    const KesPlacedObject& copy = *placedObjects[placedCopy];
    KesMatrix placement;
    copy.transform.applyTo(placement);
    placement.translate(-center[0], -center[1], -center[2]);
    const Footprint footprint = footprintAlongLight(bboxMin, bboxMax, placement, light);

    const float halfX = (footprint.maxX - footprint.minX) * 0.5f;
    // Seen at a slant, the depth of the footprint looks shorter.
    const float halfZ = (footprint.maxZ - footprint.minZ) * 0.5f * (light.z != 0.0f ? 0.707f : 1.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-halfX, halfX, -halfZ, halfZ, 0.0, 2000.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    KesVector towardsLight(light.x, light.y, light.z);
    towardsLight.normalize();
    const KesVector target((footprint.minX + footprint.maxX) * 0.5f, footprint.y,
                           (footprint.minZ + footprint.maxZ) * 0.5f);
    const KesVector eye = target + towardsLight * kLightCameraDistance;
    gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, 0.0, 0.0, -1.0);

    beginFlatSilhouette();
    bindBuffers();
    glPushMatrix();
    copy.multMatrix();
    translateCenter();
    if (positionsBuffer != 0) {
        drawMeshesWithMasks(meshes, textureList);
    }
    glPopMatrix();
    endFlatSilhouette();
    glPopMatrix();
    invalidateBufferBinding();

    setRacePerspective();
    return copyScreenToTexture(0, 0, gWindowWidth, gWindowHeight);
}

unsigned int KesObject::drawPlacementSilhouettes()
{
    for (const KesPlacedObject* copy : placedObjects) {
        glPushMatrix();
        // Lowered by the ground height it stands on, so its footprint meets y = 0.
        glTranslatef(0.0f, -copy->baseHeight, 0.0f);
        copy->multMatrix();
        translateCenter();
        drawMeshesWithMasks(meshes, textureList);
        glPopMatrix();
    }
    return static_cast<unsigned int>(placedObjects.size());
}
