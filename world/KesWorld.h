#pragma once
// The course: a grid of heights read from an SGI height map, drawn as
// triangle strips from vertex buffers, closed by four invisible walls in one
// ODE triangle mesh, with its material map, light map and scenery.
//
// Grid conventions: W columns along x, H rows along z; grid point (x, z) has
// index x + z*W and lies at (x*cellSizeX, height, z*cellSizeZ). The cell (x, z)
// is split by its diagonal (x, z+1)-(x+1, z) into a lower and an upper
// triangle. Every per-vertex terrain buffer follows the strip order: row z,
// column x gives vertex 2*W*z + 2x for (x, z) and the next one for (x, z+1).

#include "KesVector.h"

#include <GL/glew.h>
#include <ode/ode.h>

#include <vector>

class KesActionObject;
class KesAddObject;
class KesInstance;
class KesMaterial;
class KesMaterialBatch;
class KesObject;
class KesPlacedObject;
struct KesShadowVertex;
class KesTextureBatch;
class KesTextureList;
class KesTransform;

class KesWorld {
public:
    KesWorld();
    KesWorld(const char* mapPath, KesTextureList* textures, std::vector<KesTextureBatch*>& textureBatches,
             std::vector<KesMaterialBatch*>& materialBatches, std::vector<KesMaterial*>& materials,
             std::vector<KesObject*>& models);
    ~KesWorld();
    KesWorld(const KesWorld&) = delete;
    KesWorld& operator=(const KesWorld&) = delete;

    void init();
    void release();

    // Terrain (height map and geometry).
    int loadHeightMap(const char* path, std::vector<KesObject*>& models);
    int loadRGB(const char* path, std::vector<KesObject*>& models);
    void placeAtStart(KesInstance* instance);
    void placeAtStart(KesTransform* transform);

    // Scenery: object types from the object map, copies from the placement bitmap.
    int loadObjects(const char* mapPath, std::vector<KesTextureBatch*>& textureBatches,
                    std::vector<KesMaterialBatch*>& materialBatches, std::vector<KesMaterial*>& materials,
                    std::vector<KesObject*>& models);
    int placeObjects(const char* mapPath, std::vector<KesObject*>& models);

    // ---- Projected shadows --------------------------------------------------
    // The shadow of a beer or a scenery copy cast along light (unit length)
    // onto the terrain: a new array of 3 vertices per triangle, owned by the
    // caller, with its length in vertexCount; traced to "projectionShadow.txt".
    KesShadowVertex* makeProjectionShadow(KesActionObject* object, KesVector* light, int* vertexCount);
    KesShadowVertex* makeProjectionShadow(KesPlacedObject* object, KesVector* light, int* vertexCount);

    KesVector lightDirection;
    float* heights = nullptr;
    float* stripVertices = nullptr;
    GLuint stripVertexBuffer = 0;
    float* vertexNormals = nullptr;
    GLuint snowTexCoordBuffer = 0;
    GLuint lightMapTexCoordBuffer = 0;
    GLuint grassTexCoordBuffer = 0;
    GLuint blendColourBuffer = 0;
    GLuint shadowTexture = 0;
    int shadowTileCells = 25;
    float* materialWeights = nullptr;
    int columns = 0;
    int rows = 0;
    float startPosition[3] = {0.0f, 0.0f, 0.0f};
    float cellSizeX = 50.0f;
    float heightScale = 1.0f;
    float cellSizeZ = 50.0f;
    dGeomID terrainGeom = nullptr;
    dTriMeshDataID terrainMeshData = nullptr;
    dGeomID probeSphere = nullptr;
    int* triangleIndices = nullptr;
    KesTextureList* textures = nullptr;  // not owned
    std::vector<int> terrainTextures;    // snow, grass, ice, light map
    std::vector<KesAddObject*> objectTypes;
    GLuint shadowTexCoordBuffer = 0;
    bool wireframe = false;
};
