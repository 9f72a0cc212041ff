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

#include "KesGroundType.h"
#include "KesMatrix.h"
#include "KesVector.h"

#include <GL/glew.h>
#include <ode/ode.h>

#include <cstdint>
#include <string>
#include <vector>

class KesActionObject;
class KesAddObject;
class KesCamera;
class KesImage;
class KesInstance;
class KesMaterial;
class KesMaterialBatch;
class KesObject;
class KesPlacedObject;
struct KesShadowVertex;
class KesTextureBatch;
class KesTextureList;
class KesTransform;

// The one contact slot terrainNearCallback fills: while `collecting` is
// non-zero, every contact found overwrites `contact`, so the last one stays.
struct KesTerrainContact {
    int collecting = 1;
    dContactGeom contact{};
};

class KesWorld {
public:
    KesWorld();
    explicit KesWorld(int unused);
    KesWorld(const char* mapPath, KesTextureList* textures, std::vector<KesTextureBatch*>& textureBatches,
             std::vector<KesMaterialBatch*>& materialBatches, std::vector<KesMaterial*>& materials,
             std::vector<KesObject*>& models);
    ~KesWorld();
    KesWorld(const KesWorld&) = delete;
    KesWorld& operator=(const KesWorld&) = delete;

    void init();
    void release();

    // ---- Terrain (height map and geometry) ----------------------------------
    int loadHeightMap(const char* path, std::vector<KesObject*>& models);
    int loadRGB(const char* path, std::vector<KesObject*>& models);
    // Everything of the terrain that needs neither GL nor files: heights
    // (copied, used as given), strips and walls, triangle indices, texture
    // coordinates, the ODE mesh and the probe sphere. Replaces any earlier
    // terrain. 0, or 1 when the grid is smaller than 2 x 2 (nothing built).
    int buildTerrain(const float* gridHeights, int gridColumns, int gridRows);
    void placeAtStart(KesInstance* instance);
    void placeAtStart(KesTransform* transform);
    void setLightDirection(KesVector direction);
    void setAmbient(const float colour[3]);
    void setDiffuse(const float colour[3]);

    // The SGI height map as this reader takes it: channel 0 only, one float
    // per byte, file row 0 as z = 0. 0, or 1 after the two "err.txt" lines.
    static int decodeHeightMap(const std::vector<uint8_t>& file, const char* path, std::vector<float>& gridHeights,
                               int& gridColumns, int& gridRows);
    // Largest side the height-map reader takes; the light map of a bigger
    // course would not fit in memory.
    static constexpr int kMaxGridSide = 512;

    // ---- Material map and terrain queries -----------------------------------
    int loadMatMap(const char* path);
    // Weights (snow, grass, ice per grid point) and blend colours (RGBA per
    // strip vertex) from 24-bit pixels B, G, R of a picture at least
    // gridColumns wide, stored row z for grid row z.
    static void materialFromPixels(const uint8_t* pixels, int pictureWidth, int gridColumns, int gridRows,
                                   std::vector<float>& weights, std::vector<float>& blendColours);

    // Off the grid these answer for the nearest grid position.
    float getHeight(float x, float z) const;
    float getMaterialWeight(float x, float z, KesGroundType type) const;
    float getMaterialWeight(const float* position, KesGroundType type) const;
    void getGrassIce(const float* position, float* grass, float* ice) const;
    float getSlideFactor(float x, float z) const;
    float getSlideFactor(const float* position) const;
    // The lowest and highest grid height over the cells under x0..x1, z0..z1
    // (the drawn ground there lies between them); false off the course.
    bool groundRange(float x0, float z0, float x1, float z1, float& lowest, float& highest) const;
    // True when the world box low..high lies wholly under the solid ground
    // while the eye is well above it, so that nothing in the box can be seen.
    bool hidesUnderGround(const float eye[3], const float low[3], const float high[3]) const;

    // One trial move of the probe sphere (radius 5) at position + direction x
    // step: 1 when free; 0 on contact with the step shortened, the slide
    // heading, and the normal and depth of the push out of the ground and
    // the walls. Sets *finish past the line 5 before the far wall.
    int collideWithTerrain(KesInstance* player, KesVector* newDirection, float* step, float* normal, float* depth,
                           int* finish);
    // One sub-step of a player's move as the race makes it: the trial, then
    // the whole step when it is free, or on contact the step the trial left,
    // the push out and the slide heading. True on contact.
    bool moveStep(KesInstance* player, float* step, int* finish);
    // The camera forms forward the camera's eye; they live beside the camera
    // (game/KesCameraWorld.cpp), so the world needs no camera code.
    int keepAboveGround(KesCamera* camera);
    int findGroundPoint(KesCamera* camera, KesVector* point);
    // The same two queries on an eye position (what the camera forms use).
    int keepAboveGround(KesVector& eye);
    int findGroundPoint(const KesVector& eye, KesVector* point);
    // ODE near callback; data points at a KesTerrainContact.
    static void terrainNearCallback(void* data, dGeomID geom1, dGeomID geom2);

    // ---- Light map and drawing ----------------------------------------------
    void createLightMap(int texelsPerCell, int blurPasses, int blurRadius, const char* mapPath);
    void render();
    // True when render() multiplies the baked shadows in its one textured
    // pass (a fifth texture unit) instead of a second pass over the strips.
    bool shadowsInTerrainPass() const;

    // The terrain's strip triangles grouped by the optional texture units
    // they need: a triangle with no grass (or no ice) at its three corners
    // gets exactly the same colour without that unit, and one whose shadow
    // texels are all white without the shadow unit. Drawing each group with
    // only its units saves a software renderer most of the sampling.
    enum TerrainUnit { kTerrainGrass = 1, kTerrainIce = 2, kTerrainShadow = 4 };
    // Snow and light map alone, with grass, with grass and shadows, with
    // every unit.
    static constexpr int kTerrainGroups = 4;
    static const int kTerrainGroupUnits[kTerrainGroups];
    static int terrainGroupOf(int units);
    struct TerrainGroups {
        std::vector<GLuint> indices;  // strip vertex indices, GL_TRIANGLES, group after group
        GLsizei first[kTerrainGroups] = {};
        GLsizei count[kTerrainGroups] = {};
    };
    // Triangle t (0 .. 2W-3) of row z has the strip vertices 2Wz+t .. 2Wz+t+2,
    // in the order a strip gives them. `weights` are the material weights of
    // the grid points (snow, grass, ice; nullptr: snow everywhere);
    // `shadowed` holds one flag per triangle, row after row (empty: none).
    static TerrainGroups groupTerrainTriangles(int gridColumns, int gridRows, const float* weights,
                                               const std::vector<bool>& shadowed);
    // Whether a strip triangle can sample a texel other than white (255)
    // from a linearly filtered, clamped texture without mipmaps, given the
    // texture coordinates of the strip vertices.
    static std::vector<bool> shadowedTriangles(int gridColumns, int gridRows, const std::vector<float>& texCoords,
                                               const std::vector<unsigned char>& texels, int width, int height);
    void renderShadowStrips();
    void drawWalls();
    void drawNormals();

    // The light map's texture size for a grid (powers of two) and the grown
    // number of texels per cell, which is returned.
    static int lightMapSize(int texelsPerCell, int gridColumns, int gridRows, int& textureWidth,
                            int& textureHeight);
    // "<map path without its extension>_a_passes_radius_x_y_z.bmp".
    static std::string lightMapCacheName(const char* mapPath, int texelsPerCell, int blurPasses, int blurRadius,
                                         KesVector direction);
    // Grey value of a point whose normal makes dot product d with the light.
    static unsigned char lightMapShade(float d);
    // One blur pass over the grey region rows 0..lastRow - 1, columns
    // 0..lastColumn of a plane `width` texels wide, with the kernel of
    // radius r. The fast form sums rows and columns apart; the direct form
    // sums the whole square window (kept to check the fast one).
    static void blurLightMap(unsigned char* grey, int width, int lastRow, int lastColumn, int radius);
    static void blurLightMapDirect(unsigned char* grey, int width, int lastRow, int lastColumn, int radius);
    // The normals and the baked picture of the current terrain (no GL).
    void computeVertexNormals();
    void bakeLightMap(KesImage& image, int texelsPerCell, int textureWidth, int textureHeight, int blurPasses,
                      int blurRadius) const;

    // ---- Scenery: object types from the object map, copies from the placement bitmap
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

    // ---- Baked scenery shadows (KesWorldTerrainShadow.cpp) -------------------
    // Every placed copy of every model, flattened along the light onto the
    // ground and seen from above, rendered in tiles into the back buffer and
    // copied into shadowTexture (white, 0.7 grey in shadow); fills
    // shadowTexCoordBuffer. Needs the models' buffers, light->y != 0 and a
    // window of at least 512 x 512: otherwise a line in "err.txt" and no
    // baked shadows (the terrain's shadow pass stays white).
    void createTerrainShadowTexture(std::vector<KesObject*>& models, KesVector* light);

    static constexpr int kShadowTileSize = 512;
    // across x down tiles of step x step grid cells; 0 x 0 when not even one
    // tile fits the GL maximum texture size.
    struct ShadowTileLayout {
        int across = 0;
        int down = 0;
        int step = 0;
        int textureWidth() const { return across * kShadowTileSize; }
        int textureHeight() const { return down * kShadowTileSize; }
    };
    struct ShadowTile {
        int column, row;     // grid point at the tile's lower left corner
        int texelX, texelY;  // where the tile lands in the texture
    };
    static ShadowTileLayout shadowTileLayout(int gridColumns, int gridRows, int cellsPerTile, int maxTextureSize);
    // The tiles in drawing order (rows, then columns); all inside the texture.
    static std::vector<ShadowTile> shadowTiles(const ShadowTileLayout& layout, int gridColumns, int gridRows);
    // (x, y, z) -> (x - y*Lx/Ly, z - y*Lz/Ly, -999): slid along the light down
    // to height 0, world z as the picture's y, at one eye depth.
    static KesMatrix shadowFlatteningMatrix(const KesVector& light);
    // 2 floats per strip vertex, where its grid point lies in the texture.
    static std::vector<float> shadowTexCoords(const ShadowTileLayout& layout, int gridColumns, int gridRows);
    // The same texture read from the cache beside the course's map when one
    // of the right name reads whole (KesWorldTerrainShadowCache.cpp); baked
    // and cached otherwise. A damaged cache gets a line in "err.txt".
    void createTerrainShadowTexture(std::vector<KesObject*>& models, KesVector* light, const char* mapPath);
    // "<map path without its extension>_shadows_across_down_step_x_y_z.bake".
    static std::string terrainShadowCacheName(const char* mapPath, const ShadowTileLayout& layout,
                                              const KesVector& light);
    // Every file the baked shadows are made from: the height map, the object
    // map and the placement bitmap of the course, then each model with
    // placed copies (in list order) with its clip and mask side files and
    // its mask pictures.
    static std::vector<std::string> terrainShadowSources(const char* mapPath, const std::vector<KesObject*>& models);
    // A fingerprint of the files' names and contents (a missing file counts
    // as missing), so that a change to any of them is told apart.
    static uint64_t fingerprintFiles(const std::vector<std::string>& paths);
    // The cache file: "KESBAKE2", width, height, the sources' fingerprint
    // (64 bits, low word first), the number of runs, the runs (texel,
    // length), a checksum of all that; words little-endian.
    static std::vector<uint8_t> encodeTerrainShadows(const std::vector<unsigned char>& texels, int width,
                                                     int height, uint64_t sources);
    // ok: the texels of the course as it is now. stale: baked from other
    // files (or by an older game): baked again without a word. damaged:
    // anything but a whole file of the announced size: baked again, with a
    // line in "err.txt".
    enum class ShadowCacheStatus { ok, missing, stale, damaged };
    // The header alone (its first bytes): on ok, the size the whole file
    // must have.
    static ShadowCacheStatus checkTerrainShadowHeader(const std::vector<uint8_t>& header, int width, int height,
                                                      uint64_t sources, size_t& fileSize);
    static ShadowCacheStatus decodeTerrainShadows(const std::vector<uint8_t>& file, int width, int height,
                                                  uint64_t sources, std::vector<unsigned char>& texels);

    // ---- Fields -------------------------------------------------------------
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
    // Draws the terrain the plain way: every row strip with every unit, the
    // shadows in a second pass. The same picture, slower; tests compare.
    bool referencePasses = false;
    // The fast way skips the blocks of the course outside the view and draws
    // the others nearest first (the same picture; tests compare).
    bool cullTerrainBlocks = true;
    static constexpr int kTerrainBlockCells = 8;  // a block is 8 x 8 cells

    // Counts derived from the grid.
    int stripVertexCount() const { return 2 * columns * (rows - 1); }
    int wallVertexStart() const { return stripVertexCount(); }
    int terrainIndexCount() const { return 6 * (columns - 1) * (rows - 1); }

    // Texture coordinates waiting for their upload (loading only): snow,
    // grass and light map, 2 floats per strip vertex.
    std::vector<float> snowTexCoords;
    std::vector<float> grassTexCoords;
    std::vector<float> lightMapTexCoords;

    float ambient[3] = {0.3f, 0.3f, 0.3f};  // stored, read by nothing
    float diffuse[3] = {0.7f, 0.7f, 0.7f};  // stored, read by nothing

    // Left for the later shadow strips; nothing fills them yet.
    GLuint shadowStripVertexBuffer = 0;
    GLuint shadowStripTexCoordBuffer = 0;
    std::vector<int> shadowStripLengths;
    std::vector<int> shadowStripsPerTexture;
    std::vector<int> shadowStripTextures;

private:
    void releaseTerrain();
    // The bake in its steps: the layout (false after a line in "err.txt"),
    // the tiles rendered into a new texture (0 when GL has no room), the
    // texture and its coordinates taken into use.
    bool terrainShadowLayout(const KesVector* light, ShadowTileLayout& layout) const;
    GLuint bakeTerrainShadowTiles(std::vector<KesObject*>& models, const KesVector& light,
                                  const ShadowTileLayout& layout) const;
    void useTerrainShadowTexture(GLuint texture, const ShadowTileLayout& layout);
    GLuint loadTerrainShadowCache(const std::string& cacheName, const ShadowTileLayout& layout,
                                  uint64_t sources) const;
    static void saveTerrainShadowCache(const std::string& cacheName, GLuint texture, const ShadowTileLayout& layout,
                                       uint64_t sources);
    void buildStrips();
    void buildTriangleIndices();
    void buildTexCoords();
    void buildCollisionMesh();
    void buildLightMapTexCoords(int texelsPerCell, int textureWidth, int textureHeight);
    bool loadCachedLightMap(const std::string& cacheName, int textureWidth, int textureHeight);
    void addLightMapTexture(const KesImage& image);
    void uploadTerrainBuffers();
    void drawTerrainStrips() const;
    void multiplyShadowsOverTerrain();
    void leaveStateAsTheShadowPass();
    float interpolate(const float* values, int stride, int channel, float x, float z) const;
    int castUpRay(const KesVector& eye, dContactGeom* hit);
    // The walls the probe at that point reaches (at most two): inward
    // normals and depths.
    int wallContacts(const KesVector& probe, KesVector normals[2], float depths[2]) const;
    static KesVector alongTheWalls(const KesVector& heading, const KesVector* normals, int count);

    GLuint whiteTexture = 0;  // the shadow pass's texture until a baked one exists

    // The terrain groups in one index buffer, and what they were made from.
    void updateTerrainGroups();
    void drawTerrainGroups(bool shadowsInPass);
    GLuint terrainGroupBuffer = 0;
    TerrainGroups terrainGroups;
    // The groups' triangles block by block: where each block's triangles of
    // a group start in the index buffer and how many indices they take, and
    // each block's box (x, y, z low, then high).
    void sortTerrainGroupsByBlock();
    int terrainBlocksAcross = 0;
    std::vector<GLsizei> blockFirst[kTerrainGroups];
    std::vector<GLsizei> blockCount[kTerrainGroups];
    std::vector<float> blockBoxes;
    std::vector<int> visibleBlocksNearestFirst() const;
    const float* groupedWeights = nullptr;
    GLuint groupedShadowTexture = 0;
    GLuint groupedShadowTexCoords = 0;
    GLuint groupedVertices = 0;
};
