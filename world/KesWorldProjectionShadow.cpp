// Projected shadows of beers and scenery copies on the course's terrain.
//
// The object's matrix is composed with KesMatrix (placement . T(-centre)),
// which gives the numbers the GL stack would from an identity model-view,
// so the shadows can be built without a context.
#include "KesWorld.h"

#include "KesActionObject.h"
#include "KesMatrix.h"
#include "KesObject.h"
#include "KesOde.h"
#include "KesPlacedObject.h"
#include "KesProjectionShadow.h"
#include "Platform.h"

#include <algorithm>

namespace {

// Model coordinates to the world: the copy's placement, then the model moved
// so that its centre sits at the origin.
KesMatrix modelToWorld(const KesTransform& placement, const KesObject& model)
{
    KesMatrix m;
    m.set(placement.glMatrix());
    m.translate(-model.center[0], -model.center[1], -model.center[2]);
    return m;
}

KesShadowVertex* copyOut(const std::vector<KesShadowVertex>& triangles, int* vertexCount)
{
    KesShadowVertex* out = new KesShadowVertex[triangles.size()];
    std::copy(triangles.begin(), triangles.end(), out);
    *vertexCount = int(triangles.size());
    return out;
}

}  // namespace

KesShadowTerrain shadowTerrainOf(const KesWorld& world)
{
    KesShadowTerrain terrain;
    terrain.heights = world.heights;
    terrain.columns = world.columns;
    terrain.rows = world.rows;
    terrain.cellSizeX = world.cellSizeX;
    terrain.cellSizeZ = world.cellSizeZ;
    terrain.geom = world.terrainGeom;
    return terrain;
}

// The trace is appended to: the beer manager empties it before the first beer.
KesShadowVertex* KesWorld::makeProjectionShadow(KesActionObject* object, KesVector* light, int* vertexCount)
{
    initOdeOnce();
    const KesObject& model = *object->model;
    KesVector boxMin, boxMax;
    model.getBoundingBox(boxMin, boxMax);
    FILE* trace = openFile("projectionShadow.txt", "a");
    KesProjectionShadow shadow(shadowTerrainOf(*this), *light, trace);
    shadow.coverBox(modelToWorld(object->transform, model), boxMin, boxMax, false);
    const std::vector<KesShadowVertex> triangles = shadow.build();
    if (trace)
        std::fclose(trace);
    return copyOut(triangles, vertexCount);
}

// A scenery copy starts the trace afresh, keeps its matrix in "rep.txt" and
// lays its shadow over the box's footprint rather than a square around it.
KesShadowVertex* KesWorld::makeProjectionShadow(KesPlacedObject* object, KesVector* light, int* vertexCount)
{
    initOdeOnce();
    const KesObject& model = *object->model;
    KesVector boxMin, boxMax;
    model.getBoundingBox(boxMin, boxMax);
    const KesMatrix toWorld = modelToWorld(object->transform, model);
    toWorld.dump();
    FILE* trace = openFile("projectionShadow.txt", "w");
    KesProjectionShadow shadow(shadowTerrainOf(*this), *light, trace);
    shadow.coverBox(toWorld, boxMin, boxMax, true);
    shadow.useFootprint();
    const std::vector<KesShadowVertex> triangles = shadow.build();
    if (trace)
        std::fclose(trace);
    return copyOut(triangles, vertexCount);
}
