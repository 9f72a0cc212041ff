#include "KesManageActionObject.h"

#include "KesActionObject.h"
#include "KesBufferBinding.h"
#include "KesInstance.h"
#include "KesObject.h"
#include "KesPlacedObject.h"
#include "KesWorld.h"
#include "OwnedList.h"
#include "Platform.h"

#include <cmath>
#include <cstdio>
#include <numeric>

namespace {

// Beers stand tilted towards the rider, at a tenth of the model's size,
// floating a little above the position in the file.
constexpr float kBeerTilt = -70.0f;
constexpr float kBeerScale = 0.1f;
constexpr float kBeerLift = 10.0f;
// A rider's position rests this far above where a beer line should say.
constexpr float kPlacementDrop = 3.5f;

constexpr int kLineSize = 200;

int spunOnce(int angle)
{
    ++angle;
    return angle > 360 ? 0 : angle;
}

int isWithin(float distanceSquared, float limit)
{
    return distanceSquared <= limit ? 1 : 0;
}

float distanceSquared(const KesVector& rider, const KesActionObject& beer)
{
    const KesVector* at = beer.transform.translation();
    const float p[3] = {at->x, at->y, at->z};
    return rider.distanceSquared(p);
}

}  // namespace

// Nothing destroys the manager while the game runs; a test's manager frees
// what it made. The beer model's list still names the beers, so the model
// must not be drawn after this.
KesManageActionObject::~KesManageActionObject()
{
    deleteAll(objects);
    for (KesShadowVertex* shadow : shadows)
        delete[] shadow;
    shadows.clear();
    if (vertexBuffer != 0)
        glDeleteBuffersARB(1, &vertexBuffer);
}

bool KesManageActionObject::parsePosition(const char* line, float& x, float& y, float& z)
{
    if (std::sscanf(line, "%f %f %f", &x, &y, &z) != 3)
        return false;
    // "nan" and "inf" read as numbers too, but place nothing anywhere.
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

void KesManageActionObject::add(KesObject* beerModel, const char* path, KesWorld* world, KesVector* light)
{
    FILE* file = openFile(path, "r");
    if (!file) {
        appendErrorLog("Error KesManageActionObject::add\n", "\tobjectmap not found: %s\n", path);
        return;
    }
    light->normalize();
    // Every beer's shadow appends its trace to this file.
    if (FILE* trace = openFile("projectionShadow.txt", "w"))
        std::fclose(trace);
    char line[kLineSize];
    while (readTextLine(file, line, sizeof line)) {
        float x, y, z;
        if (parsePosition(line, x, y, z))
            addBeer(beerModel, x, y, z, world, light);
    }
    std::fclose(file);
}

void KesManageActionObject::addBeer(KesObject* beerModel, float x, float y, float z, KesWorld* world,
                                    KesVector* light)
{
    KesActionObject* beer = new KesActionObject(beerModel);
    objects.push_back(beer);
    drawShadow.push_back(1);
    beerModel->actionObjects.push_back(beer);
    beer->transform.rotateX(kBeerTilt);
    beer->transform.setScale(kBeerScale);
    beer->transform.setTranslation(x, y + kBeerLift, z);
    beer->active = beer->visible1 = beer->visible2 = 1;
    int count = 0;
    shadows.push_back(world->makeProjectionShadow(beer, light, &count));
    shadowVertexCounts.push_back(count);
}

// Scenery shadows are cast along the game's light, each with a silhouette
// texture of its own made along the given light.
void KesManageActionObject::addShadowTextures(std::vector<KesObject*>& models, KesWorld* world, KesVector* light)
{
    light->normalize();
    KesVector sceneryLight(0.0f, 1.0f, -1.0f);
    sceneryLight.normalize();
    for (size_t i = 0; i < models.size(); ++i) {
        KesObject* model = models[i];
        for (size_t j = 0; j < model->placedObjects.size(); ++j) {
            std::printf("makeProjectionShadow_%d_%d ...\n", int(i), int(j));
            int count = 0;
            shadows.push_back(world->makeProjectionShadow(model->placedObjects[j], &sceneryLight, &count));
            placedShadowVertexCounts.push_back(count);
            std::printf("createShadowTexture_%d_%d ...\n", int(i), int(j));
            placedShadowTextures.push_back(model->createShadowTexture(unsigned(j), *light));
        }
    }
    std::fflush(stdout);
}

int KesManageActionObject::beerShadowVertices() const
{
    return std::accumulate(shadowVertexCounts.begin(), shadowVertexCounts.end(), 0);
}

std::vector<float> KesManageActionObject::packedVertices() const
{
    const int total = beerShadowVertices() +
                      std::accumulate(placedShadowVertexCounts.begin(), placedShadowVertexCounts.end(), 0);
    std::vector<float> packed;
    packed.reserve(size_t(total) * 5);
    auto pack = [&packed](const KesShadowVertex* shadow, int count) {
        for (int j = 0; j < count; ++j) {
            const KesShadowVertex& v = shadow[j];
            packed.insert(packed.end(), {v.s, v.t, v.x, v.y, v.z});
        }
    };
    const size_t beers = shadowVertexCounts.size();
    for (size_t i = 0; i < beers; ++i)
        pack(shadows[i], shadowVertexCounts[i]);
    for (size_t k = 0; k < placedShadowVertexCounts.size(); ++k)
        pack(shadows[beers + k], placedShadowVertexCounts[k]);
    return packed;
}

void KesManageActionObject::buildVertexBuffer()
{
    const std::vector<float> packed = packedVertices();
    totalVertices = int(packed.size() / 5);
    if (vertexBuffer != 0) {
        glDeleteBuffersARB(1, &vertexBuffer);
        vertexBuffer = 0;
    }
    vertexBuffer = uploadStaticArray(packed.data(), packed.size());
    // The model drawing must bind its own buffers again.
    invalidateBufferBinding();
}

// The shadows multiply the ground by their texture: white leaves it as it
// is, the grey silhouette darkens it.
void KesManageActionObject::draw()
{
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer);
    glInterleavedArrays(GL_T2F_V3F, 0, nullptr);
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glBlendEquation(GL_FUNC_ADD);
    glDisable(GL_CULL_FACE);
    glColor3f(1.0f, 1.0f, 1.0f);

    // The square's texture coordinates cover the middle half of the
    // texture, turned about its centre as the beers turn.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glTranslatef(0.5f, 0.5f, 0.0f);
    glScalef(0.5f, 0.5f, 0.5f);
    glRotatef(float(spinAngle), 0.0f, 0.0f, 1.0f);
    glTranslatef(-0.5f, -0.5f, 0.0f);
    forEachDrawnShadow([](int first, int count) { glDrawArrays(GL_TRIANGLES, first, count); });
    glPopMatrix();

    int first = beerShadowVertices();
    for (size_t k = 0; k < placedShadowVertexCounts.size(); ++k) {
        glBindTexture(GL_TEXTURE_2D, placedShadowTextures[k]);
        glDrawArrays(GL_TRIANGLES, first, placedShadowVertexCounts[k]);
        first += placedShadowVertexCounts[k];
    }

    glMatrixMode(GL_MODELVIEW);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    // The shadow buffer stays bound: the model drawing must bind its own again.
    invalidateBufferBinding();
}

void KesManageActionObject::advanceSpin()
{
    spinAngle = spunOnce(spinAngle);
}

bool KesManageActionObject::update(KesVector rider)
{
    advanceSpin();
    bool collected = false;
    for (size_t i = 0; i < objects.size(); ++i) {
        KesActionObject& beer = *objects[i];
        if (beer.active == 0)
            continue;
        beer.transform.rotateWorldY(1.0f);
        const float d = distanceSquared(rider, beer);
        if (d < pickUpDistanceSquared) {
            beer.active = beer.visible1 = drawShadow[i] = 0;
            collected = true;
        } else {
            beer.visible1 = isWithin(d, kVisibleDistanceSquared);
        }
    }
    return collected;
}

void KesManageActionObject::updateSplit(KesVector rider1, KesVector rider2, bool* collected1, bool* collected2)
{
    advanceSpin();
    for (size_t i = 0; i < objects.size(); ++i) {
        KesActionObject& beer = *objects[i];
        if (beer.active == 0)
            continue;
        beer.transform.rotateWorldY(1.0f);
        const float d1 = distanceSquared(rider1, beer);
        const float d2 = distanceSquared(rider2, beer);
        const bool first = d1 < pickUpDistanceSquared;
        if (first || d2 < pickUpDistanceSquared) {
            *(first ? collected1 : collected2) = true;
            beer.active = beer.visible1 = beer.visible2 = drawShadow[i] = 0;
        } else {
            beer.visible1 = isWithin(d1, kVisibleDistanceSquared);
            beer.visible2 = isWithin(d2, kVisibleDistanceSquared);
        }
    }
}

void KesManageActionObject::reset()
{
    for (size_t i = 0; i < objects.size(); ++i) {
        KesActionObject& beer = *objects[i];
        beer.active = beer.visible1 = beer.visible2 = drawShadow[i] = 1;
    }
}

void KesManageActionObject::writePlacement(KesObject*, KesObject* playerModel)
{
    if (!playerModel || playerModel->instances.empty())
        return;
    const KesVector at = playerModel->instances[0]->drawTransform->getTranslation();
    FILE* file = openFile("placier.txt", "a");
    if (!file)
        return;
    std::fprintf(file, "%f %f %f\n", at.x, at.y - kPlacementDrop, at.z);
    std::fclose(file);
}
