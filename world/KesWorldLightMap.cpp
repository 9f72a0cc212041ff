// The baked light map: grid normals shaded against the light, filled in
// between the grid texels, blurred, and cached on disk under a name that
// records every input of the bake.

#include "KesWorld.h"

#include "KesImage.h"
#include "KesTexture.h"
#include "Platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Reads a picture through the texture readers without making a GL texture.
class ImageCapture : public KesTexture {
public:
    KesImage image;
    int createTexture(const KesImage& decoded) override
    {
        image.copyRGB(decoded);
        return 0;
    }
};

// One factor of the blur kernel: the full weight of texel offset k - r is
// factor[k] for rows times factor[k] for columns.
std::vector<double> blurFactors(int radius)
{
    std::vector<double> factors(size_t(2 * radius + 1));
    for (int k = 0; k <= 2 * radius; ++k)
        factors[size_t(k)] = std::cos((k * 1.5 / (2.0 * radius) - 0.75) * M_PI) + 1.0;
    return factors;
}

// The weighted means are truncated; the tiny margin keeps a mean that is
// exactly a whole grey (a uniform area) from rounding down to the next one.
unsigned char truncatedGrey(double mean)
{
    const int grey = int(mean + 1e-6);
    return (unsigned char)(grey > 255 ? 255 : (grey < 0 ? 0 : grey));
}

}  // namespace

int KesWorld::lightMapSize(int texelsPerCell, int gridColumns, int gridRows, int& textureWidth, int& textureHeight)
{
    int a = texelsPerCell;
    auto needed = [a](int side) { return a > 0 ? (a + 1) * side - 1 : side; };
    textureWidth = 2;
    while (textureWidth < needed(gridColumns))
        textureWidth *= 2;
    textureHeight = 2;
    while (textureHeight < needed(gridRows))
        textureHeight *= 2;
    // Grow the cells until they fill the power-of-two texture.
    while ((a + 1) * gridColumns - 1 < textureWidth && (a + 1) * gridRows - 1 < textureHeight)
        ++a;
    return a;
}

std::string KesWorld::lightMapCacheName(const char* mapPath, int texelsPerCell, int blurPasses, int blurRadius,
                                        KesVector direction)
{
    const size_t length = std::strlen(mapPath);
    std::string name(mapPath, length < 4 ? 0 : length - 4);
    char suffix[160];
    std::snprintf(suffix, sizeof suffix, "_%d_%d_%d_%2.02f_%2.02f_%2.02f", texelsPerCell, blurPasses, blurRadius,
                  double(direction.x), double(direction.y), double(direction.z));
    return name + suffix + ".bmp";
}

unsigned char KesWorld::lightMapShade(float d)
{
    if (d <= 0.0f)
        return 10;
    if (250.0f * d + 10.0f > 255.0f)
        return 255;
    return (unsigned char)(10 + int(250.0f * d));
}

void KesWorld::computeVertexNormals()
{
    const int W = columns;
    const int H = rows;
    auto point = [&](int x, int z, float* out) {
        out[0] = float(x) * cellSizeX;
        out[1] = heights[x + z * W];
        out[2] = float(z) * cellSizeZ;
    };
    // Sum of the face normals of the triangles around each grid point.
    std::vector<float> sums(size_t(W) * size_t(H) * 3, 0.0f);
    std::vector<int> counts(size_t(W) * size_t(H), 0);
    auto addFace = [&](const int (&corners)[3][2]) {
        float p[3][3];
        for (int c = 0; c < 3; ++c)
            point(corners[c][0], corners[c][1], p[c]);
        float n[3];
        calcNormal(p[0], p[1], p[2], n);
        for (const auto& corner : corners) {
            size_t index = size_t(corner[0]) + size_t(corner[1]) * size_t(W);
            for (int k = 0; k < 3; ++k)
                sums[index * 3 + k] += n[k];
            ++counts[index];
        }
    };
    for (int z = 0; z < H - 1; ++z)
        for (int x = 0; x < W - 1; ++x) {
            const int lower[3][2] = {{x, z}, {x, z + 1}, {x + 1, z}};
            const int upper[3][2] = {{x, z + 1}, {x + 1, z + 1}, {x + 1, z}};
            addFace(lower);
            addFace(upper);
        }

    delete[] vertexNormals;
    vertexNormals = new float[size_t(stripVertexCount()) * 3];
    float* out = vertexNormals;
    for (int z = 0; z < H - 1; ++z)
        for (int x = 0; x < W; ++x)
            for (int dz = 0; dz < 2; ++dz) {
                const size_t index = size_t(x) + size_t(z + dz) * size_t(W);
                for (int k = 0; k < 3; ++k)
                    *out++ = sums[index * 3 + k] / float(counts[index]);
            }
}

void KesWorld::blurLightMapDirect(unsigned char* grey, int width, int lastRow, int lastColumn, int radius)
{
    if (radius <= 0 || lastRow <= 0 || lastColumn < 0)
        return;
    const std::vector<double> f = blurFactors(radius);
    const std::vector<unsigned char> copy(grey, grey + size_t(width) * size_t(lastRow));
    for (int row = 0; row < lastRow; ++row)
        for (int column = 0; column <= lastColumn; ++column) {
            double sum = 0.0;
            double used = 0.0;
            for (int r = std::max(0, row - radius); r <= std::min(lastRow - 1, row + radius); ++r)
                for (int c = std::max(0, column - radius); c <= std::min(lastColumn, column + radius); ++c) {
                    const double w = f[size_t(r - row + radius)] * f[size_t(c - column + radius)];
                    sum += w * copy[size_t(r) * width + c];
                    used += w;
                }
            grey[size_t(row) * width + column] = truncatedGrey(sum / used);
        }
}

// The kernel is a product of a row factor and a column factor, and the
// window is clipped to a rectangle, so the normalised 2-D mean equals a mean
// across followed by a mean down: 2(2r+1) products a texel instead of (2r+1)^2.
void KesWorld::blurLightMap(unsigned char* grey, int width, int lastRow, int lastColumn, int radius)
{
    if (radius <= 0 || lastRow <= 0 || lastColumn < 0)
        return;
    const std::vector<double> f = blurFactors(radius);
    const size_t regionWidth = size_t(lastColumn) + 1;
    std::vector<double> across(regionWidth * size_t(lastRow));
    for (int row = 0; row < lastRow; ++row) {
        const unsigned char* in = grey + size_t(row) * width;
        double* out = across.data() + size_t(row) * regionWidth;
        for (int column = 0; column <= lastColumn; ++column) {
            const int first = std::max(0, column - radius);
            const int last = std::min(lastColumn, column + radius);
            double sum = 0.0;
            double used = 0.0;
            for (int c = first; c <= last; ++c) {
                const double w = f[size_t(c - column + radius)];
                sum += w * in[c];
                used += w;
            }
            out[column] = sum / used;
        }
    }
    std::vector<double> sum(regionWidth);
    for (int row = 0; row < lastRow; ++row) {
        const int first = std::max(0, row - radius);
        const int last = std::min(lastRow - 1, row + radius);
        std::fill(sum.begin(), sum.end(), 0.0);
        double used = 0.0;
        for (int r = first; r <= last; ++r) {
            const double w = f[size_t(r - row + radius)];
            const double* in = across.data() + size_t(r) * regionWidth;
            for (size_t column = 0; column < regionWidth; ++column)
                sum[column] += w * in[column];
            used += w;
        }
        unsigned char* out = grey + size_t(row) * width;
        for (size_t column = 0; column < regionWidth; ++column)
            out[column] = truncatedGrey(sum[column] / used);
    }
}

void KesWorld::bakeLightMap(KesImage& image, int a, int textureWidth, int textureHeight, int blurPasses,
                            int blurRadius) const
{
    const int W = columns;
    const int H = rows;
    std::vector<unsigned char> grey(size_t(textureWidth) * size_t(textureHeight), 255);
    auto texel = [&](int row, int column) -> unsigned char& {
        return grey[size_t(row) * size_t(textureWidth) + size_t(column)];
    };
    KesVector light = lightDirection;
    light.normalize();

    // The last grid row stays white.
    for (int z = 0; z < H - 1; ++z)
        for (int x = 0; x < W; ++x) {
            const float* n = vertexNormals + (size_t(2) * W * z + 2 * size_t(x)) * 3;
            texel(a * z, a * x) = lightMapShade(n[0] * light.x + n[1] * light.y + n[2] * light.z);
        }

    if (a > 1) {
        auto between = [a](int from, int to, int o) { return (unsigned char)((to * o + from * (a - o)) / a); };
        for (int z = 0; z < H - 1; ++z)
            for (int x = 0; x < W - 1; ++x)
                for (int o = 1; o < a; ++o)
                    texel(a * z, a * x + o) = between(texel(a * z, a * x), texel(a * z, a * (x + 1)), o);
        for (int column = 0; column <= W * a - 2; ++column)
            for (int z = 0; z < H - 1; ++z)
                for (int o = 1; o < a; ++o)
                    texel(a * z + o, column) = between(texel(a * z, column), texel(a * (z + 1), column), o);
        for (int pass = 0; pass < blurPasses; ++pass)
            blurLightMap(grey.data(), textureWidth, a * (H - 1), a * (W - 1), blurRadius);
    }

    // Every texel is grey, so one plane serves all three channels.
    image.allocate(textureWidth, textureHeight, GL_RGB, GL_RGB);
    for (size_t i = 0; i < grey.size(); ++i)
        std::memset(image.pixels + 3 * i, grey[i], 3);
}

void KesWorld::addLightMapTexture(const KesImage& image)
{
    // Without a texture list (tests) the picture is only baked and cached.
    if (!textures)
        return;
    terrainTextures.push_back(int(textures->size()));
    setTextureWrapClampToEdge();
    // Every texel is grey: one channel holds the same picture in a quarter
    // of the memory the renderer gives an RGB texture.
    KesImage grey;
    grey.allocate(image.width, image.height, GL_LUMINANCE8, GL_LUMINANCE);
    for (size_t i = 0; i < size_t(image.width) * size_t(image.height); ++i)
        grey.pixels[i] = image.pixels[3 * i];
    textures->push_back(new KesTexture(grey));
    setTextureWrapRepeat();
}

// A cache file of the right name is used when it reads as a picture of the
// size this course needs; anything else is baked again and rewritten.
bool KesWorld::loadCachedLightMap(const std::string& cacheName, int textureWidth, int textureHeight)
{
    FILE* file = openFile(cacheName, "rb");
    if (!file)
        return false;
    std::fclose(file);
    ImageCapture cached;
    if (cached.loadBMP(cacheName.c_str()) != 0 || !cached.image.pixels || cached.image.width != textureWidth ||
        cached.image.height != textureHeight)
        return false;
    addLightMapTexture(cached.image);
    return true;
}

void KesWorld::buildLightMapTexCoords(int a, int textureWidth, int textureHeight)
{
    lightMapTexCoords.resize(size_t(stripVertexCount()) * 2);
    float* out = lightMapTexCoords.data();
    for (int z = 0; z < rows - 1; ++z)
        for (int x = 0; x < columns; ++x)
            for (int dz = 0; dz < 2; ++dz) {
                *out++ = float(a * x) / float(textureWidth - 1);
                *out++ = float(a * (z + dz)) / float(textureHeight + 1);
            }
}

void KesWorld::createLightMap(int texelsPerCell, int blurPasses, int blurRadius, const char* mapPath)
{
    if (!heights)
        return;
    int textureWidth = 0;
    int textureHeight = 0;
    const int a = lightMapSize(texelsPerCell, columns, rows, textureWidth, textureHeight);
    const std::string cacheName = lightMapCacheName(mapPath, a, blurPasses, blurRadius, lightDirection);
    if (!loadCachedLightMap(cacheName, textureWidth, textureHeight)) {
        computeVertexNormals();
        lightDirection.normalize();
        KesImage image;
        bakeLightMap(image, a, textureWidth, textureHeight, blurPasses, blurRadius);
        addLightMapTexture(image);
        // A cache that cannot be written only means baking again next time.
        saveBMP(cacheName.c_str(), image);
    }
    buildLightMapTexCoords(a, textureWidth, textureHeight);
}
