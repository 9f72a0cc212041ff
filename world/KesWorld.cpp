// The course's life: construction in its fixed loading order, the height-map
// dispatch, the start position and what is freed at the end.

#include "KesWorld.h"

#include "ByteReader.h"
#include "KesAddObject.h"
#include "KesInstance.h"
#include "KesTexture.h"
#include "KesTransform.h"
#include "OwnedList.h"
#include "Platform.h"

#include <cstring>
#include <string>

namespace {

// The same material map is loaded by loadRGB whatever height map the course uses.
const char* const kMaterialMapPath = "data/maps/twin_paths_conv.bmp";

}  // namespace

// An empty world: defaults from init, no terrain, textures or objects.
KesWorld::KesWorld() { init(); }

KesWorld::KesWorld(int) { init(); }

// init runs first so every pointer and buffer name is null before loading; the three terrain
// textures land in terrainTextures as snow, grass, ice in that order.
KesWorld::KesWorld(const char* mapPath, KesTextureList* textureList, std::vector<KesTextureBatch*>& textureBatches,
                   std::vector<KesMaterialBatch*>& materialBatches, std::vector<KesMaterial*>& materials,
                   std::vector<KesObject*>& models)
{
    init();
    textures = textureList;
    // The terrain textures tile across the whole course; mirrored repeats
    // hide the seams between tiles.
    setTextureWrapMirroredRepeat();
    terrainTextures.push_back(addTexture("data/textures/snow4.tga", textures));
    terrainTextures.push_back(addTexture("data/textures/grass11.tga", textures));
    terrainTextures.push_back(addTexture("data/textures/ice8.tga", textures));
    // Restored so that textures added later keep plain repeating.
    setTextureWrapRepeat();
    // The object types must exist before the height map is read: reading it
    // places the scenery.
    loadObjects(mapPath, textureBatches, materialBatches, materials, models);
    loadHeightMap(mapPath, models);
}

// Must come before release, which only empties objectTypes; with the order reversed the types
// would never be deleted.
KesWorld::~KesWorld()
{
    // The world made its object types (and through them the placed copies).
    deleteAll(objectTypes);
    release();
    releaseTerrain();
    for (GLuint* buffer : {&stripVertexBuffer, &snowTexCoordBuffer, &grassTexCoordBuffer, &lightMapTexCoordBuffer,
                           &shadowStripVertexBuffer, &shadowStripTexCoordBuffer, &shadowTexCoordBuffer,
                           &terrainGroupBuffer}) {
        if (*buffer != 0)
            glDeleteBuffersARB(1, buffer);
        *buffer = 0;
    }
    if (whiteTexture != 0)
        glDeleteTextures(1, &whiteTexture);
    if (shadowTexture != 0)
        glDeleteTextures(1, &shadowTexture);
}

void KesWorld::init()
{
    cellSizeX = 50.0f;
    heightScale = 1.0f;
    cellSizeZ = 50.0f;
    // Normalized, (0, 1, 1) becomes about (0, 0.707, 0.707).
    lightDirection.set(0.0f, 1.0f, 1.0f);
    lightDirection.normalize();
    heights = nullptr;
    stripVertices = nullptr;
    vertexNormals = nullptr;
    materialWeights = nullptr;
    triangleIndices = nullptr;
    blendColourBuffer = 0;
    wireframe = false;
    for (int i = 0; i < 3; ++i) {
        ambient[i] = 0.3f;
        diffuse[i] = 0.7f;
    }
}

void KesWorld::release()
{
    delete[] heights;
    heights = nullptr;
    delete[] stripVertices;
    stripVertices = nullptr;
    delete[] vertexNormals;
    vertexNormals = nullptr;
    delete[] materialWeights;
    materialWeights = nullptr;
    // Assigning fresh vectors gives their storage back, which clear() would keep.
    snowTexCoords = std::vector<float>();
    grassTexCoords = std::vector<float>();
    lightMapTexCoords = std::vector<float>();
    if (blendColourBuffer != 0)
        glDeleteBuffersARB(1, &blendColourBuffer);
    blendColourBuffer = 0;
    objectTypes.clear();
}

// Taken as given, without the normalizing init applies.
void KesWorld::setLightDirection(KesVector direction)
{
    lightDirection.set(direction.x, direction.y, direction.z);
}

void KesWorld::setAmbient(const float colour[3])
{
    std::memcpy(ambient, colour, sizeof ambient);
}

void KesWorld::setDiffuse(const float colour[3])
{
    std::memcpy(diffuse, colour, sizeof diffuse);
}

void KesWorld::placeAtStart(KesInstance* instance)
{
    placeAtStart(&instance->transform);
}

void KesWorld::placeAtStart(KesTransform* transform)
{
    transform->setTranslation(startPosition);
}

int KesWorld::loadHeightMap(const char* path, std::vector<KesObject*>& models)
{
    if (!path) {
        appendErrorLog("Error KesWorld::loadHeightMap \n", "\tno filename\n");
        return 1;
    }
    const size_t length = std::strlen(path);
    // The last three characters: "map.rgb" gives "rgb"; a path shorter than three takes the whole
    // path. The match is case-sensitive.
    const std::string extension(path + (length < 3 ? 0 : length - 3));
    if (extension == "rgb" || extension == "sgi")
        return loadRGB(path, models);
    const std::string header = "Error KesWorld::loadHeightMap " + std::string(path) + "\n";
    appendErrorLog(header.c_str(), "\tunknown file format: %s\n", extension.c_str());
    return 1;
}

int KesWorld::loadRGB(const char* path, std::vector<KesObject*>& models)
{
    std::vector<uint8_t> file;
    if (!path || !readWholeFile(path, file)) {
        appendErrorLog("Error KesWorld::loadRGB \n", "\tfile not found: %s\n", path ? path : "");
        return 1;
    }
    std::vector<float> grid;
    int gridColumns = 0;
    int gridRows = 0;
    if (decodeHeightMap(file, path, grid, gridColumns, gridRows) != 0)
        return 1;
    // heightScale is 1 after init, so a byte of 200 stays a height of 200.
    for (float& height : grid)
        height *= heightScale;
    if (buildTerrain(grid.data(), gridColumns, gridRows) != 0)
        return 1;
    createLightMap(8, 4, 8, path);
    placeObjects(path, models);
    uploadTerrainBuffers();
    // Set after buildTerrain because getHeight reads the new heights; the start lies 1 above the
    // ground at x 2000, z 90.
    startPosition[0] = 2000.0f;
    startPosition[1] = getHeight(2000.0f, 90.0f) + 1.0f;
    startPosition[2] = 90.0f;
    // A course without a material map is all snow; it is still a course.
    loadMatMap(kMaterialMapPath);
    return 0;
}
