// The scenery's shadows baked once into one texture over the whole terrain:
// every placed copy flattened along the light onto the ground, seen from
// straight above, rendered tile by tile into the back buffer and copied
// side by side into the texture that the terrain's shadow pass multiplies in.

#include "KesWorld.h"

#include "KesBufferBinding.h"
#include "KesDisplay.h"
#include "KesObject.h"
#include "KesTexture.h"
#include "Platform.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char* const kBakeErrorHeader = "Error KesWorld::createTerrainShadowTexture \n";
constexpr float kShadowGrey = 0.7f;
// The flattened scenery lies at this eye depth, inside the bake's depth range.
constexpr float kFlatDepth = -999.0f;

// The smallest power of two that is at least 2 and holds `tiles`.
int tileCountFor(float tiles)
{
    int count = 2;
    while (float(count) < tiles)
        count *= 2;
    return count;
}

int ceilDivide(int value, int divisor)
{
    return (value + divisor - 1) / divisor;
}

// Grey on white, flat: nothing but the silhouettes' colour reaches the tiles.
void beginBake(const KesMatrix& flatten)
{
    glViewport(0, 0, KesWorld::kShadowTileSize, KesWorld::kShadowTileSize);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glColor3f(kShadowGrey, kShadowGrey, kShadowGrey);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, 0.0f);
    glMultMatrixf(flatten.m);
}

// Back to the race frames' state. The model-view matrix keeps the
// flattening; every frame starts from the identity.
void endBake()
{
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    invalidateBufferBinding();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    setRacePerspective();
    glViewport(0, 0, gWindowWidth, gWindowHeight);
}

// A white RGB texture of that size, clamped, linear, without mipmaps; 0
// when GL cannot hold it. Filled in bands so that a large texture needs no
// picture of its own size in memory.
GLuint createWhiteTexture(int width, int height)
{
    // Only this texture's errors count (GL keeps at most a few flags).
    for (int pending = 0; pending < 8 && glGetError() != GL_NO_ERROR; ++pending) {
    }
    const GLuint texture = createClampedLinearTexture();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    const int bandRows = std::min(height, 64);
    const std::vector<GLubyte> white(size_t(width) * size_t(bandRows) * 3, 255);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int y = 0; y < height; y += bandRows)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, std::min(bandRows, height - y), GL_RGB, GL_UNSIGNED_BYTE,
                        white.data());
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        return 0;
    }
    return texture;
}

}  // namespace

KesWorld::ShadowTileLayout KesWorld::shadowTileLayout(int gridColumns, int gridRows, int cellsPerTile,
                                                      int maxTextureSize)
{
    ShadowTileLayout layout;
    if (gridColumns < 1 || gridRows < 1 || cellsPerTile < 1 || maxTextureSize < kShadowTileSize)
        return layout;
    layout.across = tileCountFor(std::ceil(float(gridColumns) / float(cellsPerTile)));
    layout.down = tileCountFor(std::ceil(float(gridRows) / float(cellsPerTile)));
    // Both sides must fit, or GL refuses the texture and the course gets no
    // shadows at all; halving both keeps the texels square.
    while (layout.textureWidth() > maxTextureSize || layout.textureHeight() > maxTextureSize) {
        layout.across = std::max(1, layout.across / 2);
        layout.down = std::max(1, layout.down / 2);
    }
    // Tiles are square. W / across cells a side, unless that leaves columns
    // or rows of the grid beyond the texture: then the tiles grow until the
    // texture holds the whole grid.
    layout.step = std::max(ceilDivide(gridColumns, layout.across), ceilDivide(gridRows, layout.down));
    return layout;
}

std::vector<KesWorld::ShadowTile> KesWorld::shadowTiles(const ShadowTileLayout& layout, int gridColumns,
                                                        int gridRows)
{
    std::vector<ShadowTile> tiles;
    if (layout.step < 1)
        return tiles;
    for (int r = 0, texelY = 0; r < gridRows; r += layout.step, texelY += kShadowTileSize)
        for (int c = 0, texelX = 0; c < gridColumns; c += layout.step, texelX += kShadowTileSize) {
            // Never a copy outside the texture (GL would refuse it).
            if (texelX + kShadowTileSize > layout.textureWidth() || texelY + kShadowTileSize > layout.textureHeight())
                continue;
            tiles.push_back({c, r, texelX, texelY});
        }
    return tiles;
}

KesMatrix KesWorld::shadowFlatteningMatrix(const KesVector& light)
{
    const float columns[16] = {
        1.0f, 0.0f, 0.0f, 0.0f,
        -light.x / light.y, -light.z / light.y, 0.0f, 0.0f,
        0.0f, 1.0f, 0.0f, 0.0f,
        0.0f, 0.0f, kFlatDepth, 1.0f,
    };
    KesMatrix flatten;
    flatten.set(columns);
    return flatten;
}

std::vector<float> KesWorld::shadowTexCoords(const ShadowTileLayout& layout, int gridColumns, int gridRows)
{
    std::vector<float> texCoords;
    if (layout.step < 1 || gridColumns < 1 || gridRows < 2)
        return texCoords;
    // Where the tiles put a grid point: x / W and z / H when the tiles
    // cover the grid exactly.
    const float width = float(layout.across * layout.step);
    const float height = float(layout.down * layout.step);
    texCoords.reserve(size_t(gridColumns) * 4 * size_t(gridRows - 1));
    for (int z = 0; z < gridRows - 1; ++z)
        for (int x = 0; x < gridColumns; ++x) {
            texCoords.push_back(float(x) / width);
            texCoords.push_back(float(z) / height);
            texCoords.push_back(float(x) / width);
            texCoords.push_back(float(z + 1) / height);
        }
    return texCoords;
}

bool KesWorld::terrainShadowLayout(const KesVector* light, ShadowTileLayout& layout) const
{
    if (columns < 2 || rows < 2)
        return false;
    if (light == nullptr || light->y == 0.0f) {
        appendErrorLog(kBakeErrorHeader, "\tthe light never reaches the ground: no baked shadows\n");
        return false;
    }
    // The tiles are rendered into the back buffer's lower left corner.
    if (gWindowWidth < kShadowTileSize || gWindowHeight < kShadowTileSize) {
        appendErrorLog(kBakeErrorHeader, "\twindow %dx%d is smaller than %dx%d: no baked shadows\n", gWindowWidth,
                       gWindowHeight, kShadowTileSize, kShadowTileSize);
        return false;
    }
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    layout = shadowTileLayout(columns, rows, shadowTileCells, maxTextureSize);
    if (layout.step < 1) {
        appendErrorLog(kBakeErrorHeader, "\tlargest texture %d is smaller than one tile: no baked shadows\n",
                       int(maxTextureSize));
        return false;
    }
    return true;
}

GLuint KesWorld::bakeTerrainShadowTiles(std::vector<KesObject*>& models, const KesVector& light,
                                        const ShadowTileLayout& layout) const
{
    const GLuint texture = createWhiteTexture(layout.textureWidth(), layout.textureHeight());
    if (texture == 0) {
        appendErrorLog(kBakeErrorHeader, "\tno room for a %dx%d texture: no baked shadows\n", layout.textureWidth(),
                       layout.textureHeight());
        return 0;
    }
    beginBake(shadowFlatteningMatrix(light));
    GLint readBuffer = GL_BACK;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    // The tiles are read before any swap: afterwards the back buffer is undefined.
    glReadBuffer(GL_BACK);
    for (const ShadowTile& tile : shadowTiles(layout, columns, rows)) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(tile.column * cellSizeX, (tile.column + layout.step) * cellSizeX, tile.row * cellSizeZ,
                (tile.row + layout.step) * cellSizeZ, 0.0, 1000.0);
        glMatrixMode(GL_MODELVIEW);
        for (KesObject* model : models) {
            if (model == nullptr || model->placedObjects.empty() || model->positionsBuffer == 0)
                continue;
            model->bindBuffers();
            model->drawPlacementSilhouettes();
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, tile.texelX, tile.texelY, 0, 0, kShadowTileSize, kShadowTileSize);
    }
    glReadBuffer(GLenum(readBuffer));
    endBake();
    return texture;
}

void KesWorld::useTerrainShadowTexture(GLuint texture, const ShadowTileLayout& layout)
{
    if (shadowTexture != 0)
        glDeleteTextures(1, &shadowTexture);
    shadowTexture = texture;
    if (shadowTexCoordBuffer != 0)
        glDeleteBuffersARB(1, &shadowTexCoordBuffer);
    const std::vector<float> texCoords = shadowTexCoords(layout, columns, rows);
    shadowTexCoordBuffer = uploadStaticArray(texCoords.data(), texCoords.size());
}

void KesWorld::createTerrainShadowTexture(std::vector<KesObject*>& models, KesVector* light)
{
    ShadowTileLayout layout;
    if (!terrainShadowLayout(light, layout))
        return;
    const GLuint texture = bakeTerrainShadowTiles(models, *light, layout);
    if (texture != 0)
        useTerrainShadowTexture(texture, layout);
}
