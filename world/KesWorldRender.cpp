// Drawing the terrain: the static vertex buffers and one pass of five
// texture units (snow, grass, ice, light map, baked shadows) over the
// triangles grouped by the units they need; or, with fewer units or for
// comparison, every row strip with four units and the shadows multiplied in
// a second pass.

#include "KesWorld.h"

#include "KesBufferBinding.h"
#include "KesTexture.h"
#include "KesViewCulling.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

void bindArray(GLuint buffer)
{
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
}

void useTextureUnit(GLenum unit)
{
    glActiveTextureARB(unit);
    glClientActiveTextureARB(unit);
}

// RGB = interpolate(texture, previous, third source): the texture where the
// third source is 1, what the units before gave where it is 0.
void combineInterpolate(GLenum operand)
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_INTERPOLATE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_ARB, GL_PRIMARY_COLOR_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB_ARB, operand);
}

}  // namespace

void KesWorld::uploadTerrainBuffers()
{
    // Without a GL context (tests) the arrays stay in memory.
    if (glGenBuffersARB == nullptr || !stripVertices)
        return;
    stripVertexBuffer = uploadStaticArray(stripVertices, size_t(stripVertexCount()) * 3);
    snowTexCoordBuffer = uploadStaticArray(snowTexCoords.data(), snowTexCoords.size());
    grassTexCoordBuffer = uploadStaticArray(grassTexCoords.data(), grassTexCoords.size());
    if (!lightMapTexCoords.empty())
        lightMapTexCoordBuffer = uploadStaticArray(lightMapTexCoords.data(), lightMapTexCoords.size());
    bindArray(0);
    snowTexCoords = std::vector<float>();
    grassTexCoords = std::vector<float>();
    lightMapTexCoords = std::vector<float>();

    // The shadow pass multiplies by this until a baked shadow texture exists.
    const unsigned char white[4 * 3] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
}

// Every set of units a triangle can need falls into the first group that
// has them all: each group is one more program the renderer compiles and
// keeps, so the rare sets share the group with every unit.
const int KesWorld::kTerrainGroupUnits[KesWorld::kTerrainGroups] = {
    0, kTerrainGrass, kTerrainGrass | kTerrainShadow, kTerrainGrass | kTerrainIce | kTerrainShadow};

int KesWorld::terrainGroupOf(int units)
{
    for (int group = 0; group < kTerrainGroups; ++group)
        if ((units & ~kTerrainGroupUnits[group]) == 0)
            return group;
    return kTerrainGroups - 1;
}

KesWorld::TerrainGroups KesWorld::groupTerrainTriangles(int gridColumns, int gridRows, const float* weights,
                                                        const std::vector<bool>& shadowed)
{
    TerrainGroups groups;
    if (gridColumns < 2 || gridRows < 2)
        return groups;
    const int W = gridColumns;
    const int perRow = 2 * W - 2;
    // The material of strip vertex v of row z: grid point (v / 2, z + v % 2).
    auto needs = [&](int z, int v) {
        if (!weights)
            return 0;
        const float* w = weights + (size_t(v / 2) + size_t(z + v % 2) * size_t(W)) * 3;
        return (w[1] > 0.0f ? kTerrainGrass : 0) | (w[2] > 0.0f ? kTerrainIce : 0);
    };
    std::vector<std::vector<GLuint>> lists(kTerrainGroups);
    for (int z = 0; z < gridRows - 1; ++z)
        for (int t = 0; t < perRow; ++t) {
            int units = needs(z, t) | needs(z, t + 1) | needs(z, t + 2);
            const size_t triangle = size_t(z) * size_t(perRow) + size_t(t);
            if (triangle < shadowed.size() && shadowed[triangle])
                units |= kTerrainShadow;
            const int group = terrainGroupOf(units);
            // Odd triangles of a strip swap their first two vertices, which
            // keeps every triangle facing the same way.
            const GLuint base = GLuint(2 * W * z + t);
            const GLuint a = t % 2 == 0 ? base : base + 1;
            const GLuint b = t % 2 == 0 ? base + 1 : base;
            lists[size_t(group)].insert(lists[size_t(group)].end(), {a, b, base + 2});
        }
    for (int group = 0; group < kTerrainGroups; ++group) {
        groups.first[group] = GLsizei(groups.indices.size());
        groups.count[group] = GLsizei(lists[size_t(group)].size());
        groups.indices.insert(groups.indices.end(), lists[size_t(group)].begin(), lists[size_t(group)].end());
    }
    return groups;
}

std::vector<bool> KesWorld::shadowedTriangles(int gridColumns, int gridRows, const std::vector<float>& texCoords,
                                              const std::vector<unsigned char>& texels, int width, int height)
{
    const int W = gridColumns;
    const int perRow = 2 * W - 2;
    std::vector<bool> shadowed;
    if (gridColumns < 2 || gridRows < 2 || width < 1 || height < 1 ||
        texels.size() < size_t(width) * size_t(height) ||
        texCoords.size() < size_t(4) * size_t(W) * size_t(gridRows - 1))
        return std::vector<bool>(size_t(std::max(0, gridRows - 1)) * size_t(std::max(0, perRow)), true);
    // Rows of the texture that hold a texel other than white, and per row the
    // first and last such column, for a quick test of a rectangle.
    std::vector<int> firstDark(size_t(height), width), lastDark(size_t(height), -1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (texels[size_t(y) * size_t(width) + size_t(x)] != 255) {
                firstDark[size_t(y)] = std::min(firstDark[size_t(y)], x);
                lastDark[size_t(y)] = x;
            }
    // A linear filter reads the texels around s * size - 0.5; one more on
    // each side covers any rounding of the interpolated coordinates.
    auto texelRange = [](float lowest, float highest, int size, int& from, int& to) {
        from = std::max(0, int(std::floor(lowest * float(size) - 0.5f)) - 1);
        to = std::min(size - 1, int(std::floor(highest * float(size) - 0.5f)) + 2);
    };
    shadowed.assign(size_t(gridRows - 1) * size_t(perRow), false);
    for (int z = 0; z < gridRows - 1; ++z)
        for (int t = 0; t < perRow; ++t) {
            const float* st = texCoords.data() + (size_t(2 * W * z) + size_t(t)) * 2;
            const float sLow = std::min({st[0], st[2], st[4]}), sHigh = std::max({st[0], st[2], st[4]});
            const float tLow = std::min({st[1], st[3], st[5]}), tHigh = std::max({st[1], st[3], st[5]});
            int x0, x1, y0, y1;
            texelRange(sLow, sHigh, width, x0, x1);
            texelRange(tLow, tHigh, height, y0, y1);
            bool dark = false;
            for (int y = y0; y <= y1 && !dark; ++y)
                dark = firstDark[size_t(y)] <= x1 && lastDark[size_t(y)] >= x0 &&
                       std::any_of(texels.begin() + std::ptrdiff_t(size_t(y) * size_t(width) + size_t(x0)),
                                   texels.begin() + std::ptrdiff_t(size_t(y) * size_t(width) + size_t(x1) + 1),
                                   [](unsigned char texel) { return texel != 255; });
            shadowed[size_t(z) * size_t(perRow) + size_t(t)] = dark;
        }
    return shadowed;
}

namespace {

// The baked shadow texture's texels (its red channel) and the texture
// coordinates of its strip vertices, read back from GL. False when the
// texture is filtered through mipmaps, which the white test does not cover.
bool readShadowTexture(GLuint texture, GLuint texCoordBuffer, size_t texCoordFloats,
                       std::vector<unsigned char>& texels, int& width, int& height, std::vector<float>& texCoords)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    if (minFilter != GL_LINEAR && minFilter != GL_NEAREST)
        return false;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width < 1 || height < 1)
        return false;
    texels.resize(size_t(width) * size_t(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
    texCoords.resize(texCoordFloats);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, texCoordBuffer);
    glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, GLsizeiptrARB(texCoordFloats * sizeof(float)), texCoords.data());
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    return true;
}

// The baked shadows are grey: one channel holds the same texels in a
// quarter of the memory the renderer gives RGB. Made again from the texels
// read back; a copy from the frame buffer into a one-channel texture would
// cost the renderer a conversion program instead.
void keepGreyOnly(GLuint texture, const std::vector<unsigned char>& texels, int width, int height)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8, width, height, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels.data());
}

void setUnitEnabled(GLenum unit, bool enabled)
{
    glActiveTextureARB(unit);
    if (enabled)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
}

}  // namespace

// Made again whenever the material or the baked shadows change.
void KesWorld::updateTerrainGroups()
{
    if (terrainGroupBuffer != 0 && groupedWeights == materialWeights && groupedShadowTexture == shadowTexture &&
        groupedShadowTexCoords == shadowTexCoordBuffer && groupedVertices == stripVertexBuffer)
        return;
    std::vector<bool> shadowed;
    if (shadowTexture != 0 && shadowTexCoordBuffer != 0) {
        std::vector<unsigned char> texels;
        std::vector<float> texCoords;
        int width = 0, height = 0;
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        if (readShadowTexture(shadowTexture, shadowTexCoordBuffer, size_t(stripVertexCount()) * 2, texels, width,
                              height, texCoords)) {
            shadowed = shadowedTriangles(columns, rows, texCoords, texels, width, height);
            keepGreyOnly(shadowTexture, texels, width, height);
        } else {
            shadowed.assign(size_t(rows - 1) * size_t(2 * columns - 2), true);
        }
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    }
    terrainGroups = groupTerrainTriangles(columns, rows, materialWeights, shadowed);
    sortTerrainGroupsByBlock();
    if (terrainGroupBuffer == 0)
        glGenBuffersARB(1, &terrainGroupBuffer);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, terrainGroupBuffer);
    glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GLsizeiptrARB(terrainGroups.indices.size() * sizeof(GLuint)),
                    terrainGroups.indices.data(), GL_STATIC_DRAW_ARB);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    terrainGroups.indices = std::vector<GLuint>();
    groupedWeights = materialWeights;
    groupedShadowTexture = shadowTexture;
    groupedShadowTexCoords = shadowTexCoordBuffer;
    groupedVertices = stripVertexBuffer;
}

// Within each group, its triangles block after block; the boxes of the blocks
// from the grid heights.
void KesWorld::sortTerrainGroupsByBlock()
{
    const int W = columns;
    const int across = (W - 1 + kTerrainBlockCells - 1) / kTerrainBlockCells;
    const int down = (rows - 1 + kTerrainBlockCells - 1) / kTerrainBlockCells;
    const int blocks = across * down;
    terrainBlocksAcross = across;
    // Triangle indices are (a, b, base + 2) with base = 2 W z + t: cell (t / 2, z).
    auto blockOf = [&](GLuint third) {
        const int base = int(third) - 2;
        const int z = base / (2 * W);
        const int x = (base % (2 * W)) / 2;
        return x / kTerrainBlockCells + (z / kTerrainBlockCells) * across;
    };
    std::vector<GLuint> sorted(terrainGroups.indices.size());
    for (int group = 0; group < kTerrainGroups; ++group) {
        blockFirst[group].assign(size_t(blocks), 0);
        blockCount[group].assign(size_t(blocks), 0);
        const size_t first = size_t(terrainGroups.first[group]);
        const size_t end = first + size_t(terrainGroups.count[group]);
        for (size_t i = first; i + 3 <= end; i += 3)
            blockCount[group][size_t(blockOf(terrainGroups.indices[i + 2]))] += 3;
        GLsizei next = GLsizei(first);
        for (int block = 0; block < blocks; ++block) {
            blockFirst[group][size_t(block)] = next;
            next += blockCount[group][size_t(block)];
        }
        std::vector<GLsizei> fill = blockFirst[group];
        for (size_t i = first; i + 3 <= end; i += 3) {
            GLsizei& at = fill[size_t(blockOf(terrainGroups.indices[i + 2]))];
            std::copy_n(terrainGroups.indices.begin() + std::ptrdiff_t(i), 3, sorted.begin() + at);
            at += 3;
        }
    }
    terrainGroups.indices.swap(sorted);
    blockBoxes.assign(size_t(blocks) * 6, 0.0f);
    for (int block = 0; block < blocks; ++block) {
        const int x0 = (block % across) * kTerrainBlockCells, z0 = (block / across) * kTerrainBlockCells;
        const int x1 = std::min(x0 + kTerrainBlockCells, W - 1), z1 = std::min(z0 + kTerrainBlockCells, rows - 1);
        float lowest = heights[size_t(x0) + size_t(z0) * size_t(W)], highest = lowest;
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                lowest = std::min(lowest, heights[size_t(x) + size_t(z) * size_t(W)]);
                highest = std::max(highest, heights[size_t(x) + size_t(z) * size_t(W)]);
            }
        const float box[6] = {float(x0) * cellSizeX, lowest, float(z0) * cellSizeZ,
                              float(x1) * cellSizeX, highest, float(z1) * cellSizeZ};
        std::copy_n(box, 6, blockBoxes.begin() + std::ptrdiff_t(block) * 6);
    }
}

// The blocks the current view can show, the nearest to the eye first, so
// that hidden pixels fail the depth test before they are shaded.
std::vector<int> KesWorld::visibleBlocksNearestFirst() const
{
    float modelview[16], projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const KesViewFrustum frustum(modelview, projection);
    KesMatrix toWorld;
    toWorld.set(modelview);
    toWorld.invert();
    const float eye[3] = {toWorld.m[12], toWorld.m[13], toWorld.m[14]};
    std::vector<std::pair<float, int>> visible;
    const int blocks = int(blockBoxes.size() / 6);
    for (int block = 0; block < blocks; ++block) {
        const float* box = &blockBoxes[size_t(block) * 6];
        // A little room for the rounding of the renderer's clipping.
        const float low[3] = {box[0] - 1.0f, box[1] - 1.0f, box[2] - 1.0f};
        const float high[3] = {box[3] + 1.0f, box[4] + 1.0f, box[5] + 1.0f};
        if (frustum.boxOutside(low, high))
            continue;
        float distance = 0.0f;
        for (int axis = 0; axis < 3; ++axis) {
            const float d = std::max({low[axis] - eye[axis], 0.0f, eye[axis] - high[axis]});
            distance += d * d;
        }
        visible.emplace_back(distance, block);
    }
    std::sort(visible.begin(), visible.end());
    std::vector<int> order;
    order.reserve(visible.size());
    for (const auto& entry : visible)
        order.push_back(entry.second);
    return order;
}

// Each group with only the units it needs; all units are enabled again
// afterwards. Without the shadows in the pass, unit 4 stays as it is.
void KesWorld::drawTerrainGroups(bool shadowsInPass)
{
    const std::vector<int> order = cullTerrainBlocks ? visibleBlocksNearestFirst() : std::vector<int>();
    std::vector<GLsizei> counts;
    std::vector<const void*> offsets;
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, terrainGroupBuffer);
    for (int group = 0; group < kTerrainGroups; ++group) {
        if (terrainGroups.count[group] == 0)
            continue;
        const int units = kTerrainGroupUnits[group];
        setUnitEnabled(GL_TEXTURE1_ARB, (units & kTerrainGrass) != 0);
        setUnitEnabled(GL_TEXTURE2_ARB, (units & kTerrainIce) != 0);
        if (shadowsInPass)
            setUnitEnabled(GL_TEXTURE4_ARB, (units & kTerrainShadow) != 0);
        if (!cullTerrainBlocks || blockBoxes.empty()) {
            glDrawElements(GL_TRIANGLES, terrainGroups.count[group], GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(size_t(terrainGroups.first[group]) * sizeof(GLuint)));
            continue;
        }
        counts.clear();
        offsets.clear();
        for (int block : order)
            if (blockCount[group][size_t(block)] > 0) {
                counts.push_back(blockCount[group][size_t(block)]);
                offsets.push_back(reinterpret_cast<const void*>(size_t(blockFirst[group][size_t(block)]) * sizeof(GLuint)));
            }
        if (!counts.empty())
            glMultiDrawElements(GL_TRIANGLES, counts.data(), GL_UNSIGNED_INT, offsets.data(), GLsizei(counts.size()));
    }
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    setUnitEnabled(GL_TEXTURE1_ARB, true);
    setUnitEnabled(GL_TEXTURE2_ARB, true);
    if (shadowsInPass)
        setUnitEnabled(GL_TEXTURE4_ARB, true);
}

void KesWorld::drawTerrainStrips() const
{
    // One call for all rows: the same strips as one glDrawArrays a row.
    std::vector<GLint> firsts(size_t(rows - 1));
    std::vector<GLsizei> counts(size_t(rows - 1), 2 * columns);
    for (int z = 0; z < rows - 1; ++z)
        firsts[size_t(z)] = 2 * columns * z;
    glMultiDrawArrays(GL_TRIANGLE_STRIP, firsts.data(), counts.data(), rows - 1);
}

bool KesWorld::shadowsInTerrainPass() const
{
    if (referencePasses || shadowTexture == 0 || shadowTexCoordBuffer == 0)
        return false;
    static const GLint units = [] {
        GLint count = 0;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &count);
        return count;
    }();
    return units >= 5;
}

void KesWorld::render()
{
    // A course whose height map failed has nothing to draw.
    if (stripVertexBuffer == 0 || terrainTextures.size() < 4 || !textures)
        return;
    KesTextureList& list = *textures;
    if (!referencePasses)
        updateTerrainGroups();

    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glColor3f(1.0f, 1.0f, 1.0f);
    if (wireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);

    glEnableClientState(GL_VERTEX_ARRAY);
    bindArray(stripVertexBuffer);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    if (blendColourBuffer != 0) {
        glEnableClientState(GL_COLOR_ARRAY);
        bindArray(blendColourBuffer);
        glColorPointer(4, GL_FLOAT, 0, nullptr);
    } else {
        glColor4f(0.0f, 0.0f, 0.0f, 0.0f);  // no material map: snow everywhere
    }

    // Unit 0: snow.
    useTextureUnit(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    list[terrainTextures[0]]->bind();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    bindArray(snowTexCoordBuffer);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);

    // Unit 1: grass over the snow by the blend colour's RGB.
    useTextureUnit(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    list[terrainTextures[1]]->bind();
    combineInterpolate(GL_SRC_COLOR);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    bindArray(grassTexCoordBuffer);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);

    // Unit 2: glossy ice by the blend colour's alpha, mapped as a reflection.
    useTextureUnit(GL_TEXTURE2_ARB);
    glEnable(GL_TEXTURE_2D);
    list[terrainTextures[2]]->bind();
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    combineInterpolate(GL_SRC_ALPHA);

    // Unit 3: the light map darkens what the units before made.
    useTextureUnit(GL_TEXTURE3_ARB);
    glEnable(GL_TEXTURE_2D);
    list[terrainTextures[3]]->bind();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    bindArray(lightMapTexCoordBuffer);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);

    // Unit 4: the baked scenery shadows multiplied in the same pass. A
    // second pass that multiplies the frame buffer over the same strips
    // gives the same picture (within one step of rounding) but shades every
    // terrain pixel a second time, a sixth of the frame on a software
    // renderer.
    const bool shadowsInPass = shadowsInTerrainPass();
    if (shadowsInPass) {
        useTextureUnit(GL_TEXTURE4_ARB);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        bindArray(shadowTexCoordBuffer);
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    }

    if (referencePasses)
        drawTerrainStrips();
    else
        drawTerrainGroups(shadowsInPass);

    glDisableClientState(GL_COLOR_ARRAY);
    if (shadowsInPass) {
        useTextureUnit(GL_TEXTURE4_ARB);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
    }
    useTextureUnit(GL_TEXTURE3_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    useTextureUnit(GL_TEXTURE2_ARB);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_2D);
    useTextureUnit(GL_TEXTURE1_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    useTextureUnit(GL_TEXTURE0_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);

    if (!shadowsInPass)
        multiplyShadowsOverTerrain();
    else
        leaveStateAsTheShadowPass();

    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    bindArray(0);
    if (wireframe)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// What the separate pass leaves set, for whatever is drawn next.
void KesWorld::leaveStateAsTheShadowPass()
{
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    if (glBlendEquationEXT != nullptr)
        glBlendEquationEXT(GL_FUNC_ADD_EXT);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
}

// The baked scenery shadows (white until a bake), multiplied over the
// terrain drawn just before, with the vertex array still bound.
void KesWorld::multiplyShadowsOverTerrain()
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    if (glBlendEquationEXT != nullptr)
        glBlendEquationEXT(GL_FUNC_ADD_EXT);
    if (shadowTexCoordBuffer != 0) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        bindArray(shadowTexCoordBuffer);
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    }
    glDepthMask(GL_FALSE);
    glBindTexture(GL_TEXTURE_2D, shadowTexture != 0 ? shadowTexture : whiteTexture);
    drawTerrainStrips();

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void KesWorld::renderShadowStrips()
{
    if (shadowStripVertexBuffer == 0 || shadowStripTexCoordBuffer == 0)
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    bindArray(shadowStripVertexBuffer);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    bindArray(shadowStripTexCoordBuffer);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glDepthMask(GL_FALSE);
    // Strips are grouped by texture: shadowStripsPerTexture[t] strips use
    // shadowStripTextures[t], their lengths in order in shadowStripLengths.
    size_t strip = 0;
    GLint first = 0;
    for (size_t t = 0; t < shadowStripsPerTexture.size() && t < shadowStripTextures.size(); ++t) {
        glBindTexture(GL_TEXTURE_2D, GLuint(shadowStripTextures[t]));
        for (int s = 0; s < shadowStripsPerTexture[t] && strip < shadowStripLengths.size(); ++s, ++strip) {
            glDrawArrays(GL_TRIANGLE_STRIP, first, shadowStripLengths[strip]);
            first += shadowStripLengths[strip];
        }
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    bindArray(0);
}

void KesWorld::drawWalls()
{
    if (!stripVertices || !triangleIndices)
        return;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    bindArray(0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, stripVertices);
    glDrawElements(GL_TRIANGLES, 24, GL_UNSIGNED_INT, triangleIndices + terrainIndexCount());
    glDisableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_TEXTURE_2D);
}

void KesWorld::drawNormals()
{
    // The normals exist only when the light map was baked in this run.
    if (!vertexNormals || !stripVertices)
        return;
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_LINES);
    for (int z = 20; z < 40 && z < rows - 1; ++z)
        for (int v = 2 * columns * z; v < 2 * columns * (z + 1); ++v) {
            const float* p = stripVertices + 3 * size_t(v);
            const float* n = vertexNormals + 3 * size_t(v);
            glVertex3f(p[0], p[1], p[2]);
            glVertex3f(p[0] + n[0], p[1] + n[1], p[2] + n[2]);
        }
    glEnd();
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
}
