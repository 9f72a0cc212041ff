// The baked scenery shadows kept on disk beside the course, so that a launch
// reads them instead of rendering every tile again. The name records the
// tile layout and the light; the data generator deletes these files with the
// light-map caches whenever it writes the course again. The texels are
// stored as runs (nearly all of them white) with a checksum, so that a
// truncated or damaged file is noticed and baked again.

#include "KesWorld.h"

#include "ByteReader.h"
#include "KesTexture.h"
#include "Platform.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

const char kCacheMagic[8] = {'K', 'E', 'S', 'B', 'A', 'K', 'E', '1'};
constexpr size_t kHeaderBytes = sizeof kCacheMagic + 3 * 4;
constexpr size_t kRunBytes = 5;  // texel value, run length

// FNV-1a over the file's bytes before the checksum: the runs decide every
// texel, and they are a few percent of the texels' size.
uint32_t checksum(const uint8_t* bytes, size_t count)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

void putWord(std::vector<uint8_t>& out, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(word >> shift));
}

uint32_t wordAt(const std::vector<uint8_t>& in, size_t at)
{
    return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 | uint32_t(in[at + 3]) << 24;
}

// A grey texture of the baked shadows' kind: clamped, linear, no mipmaps.
GLuint createGreyTexture(int width, int height, const std::vector<unsigned char>& texels)
{
    for (int pending = 0; pending < 8 && glGetError() != GL_NO_ERROR; ++pending) {
    }
    const GLuint texture = createClampedLinearTexture();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8, width, height, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels.data());
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        return 0;
    }
    return texture;
}

// Written under a name of this process's own and renamed, so that a game
// reading the cache (or another one writing it) never sees half a file.
void writeCacheFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::string temporary = nativePath(path) + "." + std::to_string(getpid()) + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), nativePath(path).c_str()) != 0)
        std::remove(temporary.c_str());
}

}  // namespace

std::string KesWorld::terrainShadowCacheName(const char* mapPath, const ShadowTileLayout& layout,
                                             const KesVector& light)
{
    const size_t length = std::strlen(mapPath);
    std::string name(mapPath, length < 4 ? 0 : length - 4);
    char suffix[200];
    std::snprintf(suffix, sizeof suffix, "_shadows_%d_%d_%d_%.4f_%.4f_%.4f.bake", layout.across, layout.down,
                  layout.step, double(light.x), double(light.y), double(light.z));
    return name + suffix;
}

std::vector<uint8_t> KesWorld::encodeTerrainShadows(const std::vector<unsigned char>& texels, int width, int height)
{
    std::vector<uint8_t> runs;
    uint32_t runCount = 0;
    for (size_t i = 0; i < texels.size();) {
        size_t end = i + 1;
        while (end < texels.size() && texels[end] == texels[i] && end - i < 0xffffffffu)
            ++end;
        runs.push_back(texels[i]);
        putWord(runs, uint32_t(end - i));
        ++runCount;
        i = end;
    }
    std::vector<uint8_t> out(kCacheMagic, kCacheMagic + sizeof kCacheMagic);
    putWord(out, uint32_t(width));
    putWord(out, uint32_t(height));
    putWord(out, runCount);
    out.insert(out.end(), runs.begin(), runs.end());
    putWord(out, checksum(out.data(), out.size()));
    return out;
}

bool KesWorld::decodeTerrainShadows(const std::vector<uint8_t>& file, int width, int height,
                                    std::vector<unsigned char>& texels)
{
    if (file.size() < kHeaderBytes + 4 || std::memcmp(file.data(), kCacheMagic, sizeof kCacheMagic) != 0)
        return false;
    if (wordAt(file, 8) != uint32_t(width) || wordAt(file, 12) != uint32_t(height))
        return false;
    const size_t runCount = wordAt(file, 16);
    if (runCount > (file.size() - kHeaderBytes - 4) / kRunBytes ||
        file.size() != kHeaderBytes + runCount * kRunBytes + 4)
        return false;
    if (wordAt(file, file.size() - 4) != checksum(file.data(), file.size() - 4))
        return false;
    const size_t total = size_t(width) * size_t(height);
    texels.clear();
    texels.reserve(total);
    for (size_t run = 0, at = kHeaderBytes; run < runCount; ++run, at += kRunBytes) {
        const size_t runLength = wordAt(file, at + 1);
        if (runLength > total - texels.size())
            return false;
        texels.insert(texels.end(), runLength, file[at]);
    }
    return texels.size() == total;
}

GLuint KesWorld::loadTerrainShadowCache(const std::string& cacheName, const ShadowTileLayout& layout) const
{
    std::vector<uint8_t> file;
    if (!readWholeFile(cacheName.c_str(), file))
        return 0;  // no cache yet
    std::vector<unsigned char> texels;
    if (!decodeTerrainShadows(file, layout.textureWidth(), layout.textureHeight(), texels)) {
        appendErrorLog("Error KesWorld::loadTerrainShadowCache \n", "\tdamaged cache %s: baked again\n",
                       cacheName.c_str());
        return 0;
    }
    return createGreyTexture(layout.textureWidth(), layout.textureHeight(), texels);
}

void KesWorld::saveTerrainShadowCache(const std::string& cacheName, GLuint texture, const ShadowTileLayout& layout)
{
    std::vector<unsigned char> texels(size_t(layout.textureWidth()) * size_t(layout.textureHeight()));
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
    // A cache that cannot be written only means baking again next time.
    writeCacheFile(cacheName, encodeTerrainShadows(texels, layout.textureWidth(), layout.textureHeight()));
}

void KesWorld::createTerrainShadowTexture(std::vector<KesObject*>& models, KesVector* light, const char* mapPath)
{
    ShadowTileLayout layout;
    if (!terrainShadowLayout(light, layout))
        return;
    const std::string cacheName = terrainShadowCacheName(mapPath, layout, *light);
    GLuint texture = loadTerrainShadowCache(cacheName, layout);
    if (texture == 0) {
        texture = bakeTerrainShadowTiles(models, *light, layout);
        if (texture == 0)
            return;
        saveTerrainShadowCache(cacheName, texture, layout);
    }
    useTerrainShadowTexture(texture, layout);
}
