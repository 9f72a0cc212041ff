// The baked scenery shadows kept on disk beside the course, so that a launch
// reads them instead of rendering every tile again. The name records the
// tile layout and the light, the header a fingerprint of every file the
// shadows were baked from, so that an edited course (a tree moved in the
// object map, a new placement bitmap, height map or scenery model) is baked
// again. The data generator deletes these files with the light-map caches
// whenever it writes the course again. The texels are stored as runs
// (nearly all of them white) with a checksum, so that a truncated or
// damaged file is noticed and baked again.

#include "KesWorld.h"

#include "ByteReader.h"
#include "KesMesh.h"
#include "KesObject.h"
#include "KesTexture.h"
#include "Platform.h"

#include <GL/glew.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <signal.h>
#include <unistd.h>

namespace {

// "KESBAKE1" files came before the fingerprint of their sources: stale.
const char kCacheMagic[8] = {'K', 'E', 'S', 'B', 'A', 'K', 'E', '2'};
constexpr size_t kMagicVersion = 7;  // the byte that tells the versions apart
constexpr size_t kHeaderBytes = sizeof kCacheMagic + 5 * 4;  // width, height, sources (2), runs
constexpr size_t kRunCountAt = kHeaderBytes - 4;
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

uint64_t sourcesAt(const std::vector<uint8_t>& in) { return wordAt(in, 16) | uint64_t(wordAt(in, 20)) << 32; }

// 64-bit FNV-1a, carried on from hash.
uint64_t fingerprint(uint64_t hash, const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

uint64_t fingerprintFile(uint64_t hash, const std::string& path)
{
    hash = fingerprint(hash, reinterpret_cast<const uint8_t*>(path.c_str()), path.size() + 1);
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path.c_str(), bytes)) {
        static const uint8_t missing[] = {'-'};
        return fingerprint(hash, missing, sizeof missing);
    }
    const uint64_t size = bytes.size();
    hash = fingerprint(hash, reinterpret_cast<const uint8_t*>(&size), sizeof size);
    return fingerprint(hash, bytes.data(), bytes.size());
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

// "<cache>.<pid>.tmp" files of processes that are gone: writes killed half
// way. A live process's file is its write in progress.
void removeLeftoverTemporaries(const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path cache(path);
    const std::string prefix = cache.filename().string() + ".";
    const fs::path folder = cache.has_parent_path() ? cache.parent_path() : fs::path(".");
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const long long pid = std::stoll(digits);
        if (pid > 0 && pid <= INT32_MAX && kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            fs::remove(entry->path(), error);
    }
}

// Written under a name of this process's own and renamed, so that a game
// reading the cache (or another one writing it) never sees half a file.
void writeCacheFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    removeLeftoverTemporaries(nativePath(path));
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

std::vector<std::string> KesWorld::terrainShadowSources(const char* mapPath, const std::vector<KesObject*>& models)
{
    std::vector<std::string> sources = {mapPath, sideFileName(mapPath, "txt"), sideFileName(mapPath, "bmp")};
    for (const KesObject* model : models) {
        if (model->placedObjects.empty())
            continue;
        sources.push_back(model->fileName);
        sources.push_back(sideFileName(model->fileName, "ani"));
        sources.push_back(sideFileName(model->fileName, "mat"));
        const KesTextureList* list = model->textureList;
        for (const KesMesh* mesh : model->meshes) {
            if (mesh->maskTexture > 0 && list && size_t(mesh->maskTexture) < list->size() &&
                (*list)[size_t(mesh->maskTexture)])
                sources.push_back((*list)[size_t(mesh->maskTexture)]->sourceFile);
        }
    }
    return sources;
}

uint64_t KesWorld::fingerprintFiles(const std::vector<std::string>& paths)
{
    uint64_t hash = 14695981039346656037ull;
    for (const std::string& path : paths)
        hash = fingerprintFile(hash, path);
    return hash;
}

std::vector<uint8_t> KesWorld::encodeTerrainShadows(const std::vector<unsigned char>& texels, int width, int height,
                                                    uint64_t sources)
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
    putWord(out, uint32_t(sources));
    putWord(out, uint32_t(sources >> 32));
    putWord(out, runCount);
    out.insert(out.end(), runs.begin(), runs.end());
    putWord(out, checksum(out.data(), out.size()));
    return out;
}

KesWorld::ShadowCacheStatus KesWorld::checkTerrainShadowHeader(const std::vector<uint8_t>& header, int width,
                                                                int height, uint64_t sources, size_t& fileSize)
{
    if (header.size() < kHeaderBytes || std::memcmp(header.data(), kCacheMagic, kMagicVersion) != 0)
        return ShadowCacheStatus::damaged;
    if (header[kMagicVersion] != uint8_t(kCacheMagic[kMagicVersion]))
        return header[kMagicVersion] == '1' ? ShadowCacheStatus::stale : ShadowCacheStatus::damaged;
    if (wordAt(header, 8) != uint32_t(width) || wordAt(header, 12) != uint32_t(height))
        return ShadowCacheStatus::damaged;
    // Every run holds at least one texel.
    const uint64_t runCount = wordAt(header, kRunCountAt);
    if (runCount > uint64_t(width) * uint64_t(height))
        return ShadowCacheStatus::damaged;
    fileSize = kHeaderBytes + size_t(runCount) * kRunBytes + 4;
    return sourcesAt(header) == sources ? ShadowCacheStatus::ok : ShadowCacheStatus::stale;
}

KesWorld::ShadowCacheStatus KesWorld::decodeTerrainShadows(const std::vector<uint8_t>& file, int width, int height,
                                                           uint64_t sources, std::vector<unsigned char>& texels)
{
    size_t fileSize = 0;
    const ShadowCacheStatus header = checkTerrainShadowHeader(file, width, height, sources, fileSize);
    if (header != ShadowCacheStatus::ok)
        return header;
    if (file.size() != fileSize || wordAt(file, file.size() - 4) != checksum(file.data(), file.size() - 4))
        return ShadowCacheStatus::damaged;
    const size_t runCount = wordAt(file, kRunCountAt);
    const size_t total = size_t(width) * size_t(height);
    texels.clear();
    texels.reserve(total);
    for (size_t run = 0, at = kHeaderBytes; run < runCount; ++run, at += kRunBytes) {
        const size_t runLength = wordAt(file, at + 1);
        if (runLength > total - texels.size())
            return ShadowCacheStatus::damaged;
        texels.insert(texels.end(), runLength, file[at]);
    }
    return texels.size() == total ? ShadowCacheStatus::ok : ShadowCacheStatus::damaged;
}

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// The cache's bytes, read no further than its header allows: the header
// first, then the runs and the checksum it announces, and nothing may
// follow. Anything else (a cut file, one with more after it, a header of
// another course) is left to the caller to sort out by its status.
KesWorld::ShadowCacheStatus readCacheFile(const std::string& cacheName, int width, int height, uint64_t sources,
                                          std::vector<uint8_t>& bytes)
{
    using Status = KesWorld::ShadowCacheStatus;
    std::unique_ptr<FILE, FileCloser> file(openFile(cacheName, "rb"));
    if (!file)
        return Status::missing;
    bytes.assign(kHeaderBytes, 0);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    size_t fileSize = 0;
    const Status header = KesWorld::checkTerrainShadowHeader(bytes, width, height, sources, fileSize);
    if (header != Status::ok)
        return header;
    bytes.resize(fileSize);
    const size_t rest = fileSize - kHeaderBytes;
    if (std::fread(bytes.data() + kHeaderBytes, 1, rest, file.get()) != rest || std::fgetc(file.get()) != EOF)
        return Status::damaged;
    return Status::ok;
}

}  // namespace

GLuint KesWorld::loadTerrainShadowCache(const std::string& cacheName, const ShadowTileLayout& layout,
                                        uint64_t sources) const
{
    std::vector<uint8_t> file;
    std::vector<unsigned char> texels;
    ShadowCacheStatus status = readCacheFile(cacheName, layout.textureWidth(), layout.textureHeight(), sources, file);
    if (status == ShadowCacheStatus::ok)
        status = decodeTerrainShadows(file, layout.textureWidth(), layout.textureHeight(), sources, texels);
    if (status == ShadowCacheStatus::damaged)
        appendErrorLog("Error KesWorld::loadTerrainShadowCache \n", "\tdamaged cache %s: baked again\n",
                       cacheName.c_str());
    // Missing, or baked from other files (the course was edited): baked again.
    if (status != ShadowCacheStatus::ok)
        return 0;
    return createGreyTexture(layout.textureWidth(), layout.textureHeight(), texels);
}

void KesWorld::saveTerrainShadowCache(const std::string& cacheName, GLuint texture, const ShadowTileLayout& layout,
                                      uint64_t sources)
{
    std::vector<unsigned char> texels(size_t(layout.textureWidth()) * size_t(layout.textureHeight()));
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
    // A cache that cannot be written only means baking again next time.
    writeCacheFile(cacheName, encodeTerrainShadows(texels, layout.textureWidth(), layout.textureHeight(), sources));
}

void KesWorld::createTerrainShadowTexture(std::vector<KesObject*>& models, KesVector* light, const char* mapPath)
{
    ShadowTileLayout layout;
    if (!terrainShadowLayout(light, layout))
        return;
    const std::string cacheName = terrainShadowCacheName(mapPath, layout, *light);
    const uint64_t sources = fingerprintFiles(terrainShadowSources(mapPath, models));
    GLuint texture = loadTerrainShadowCache(cacheName, layout, sources);
    if (texture == 0) {
        texture = bakeTerrainShadowTiles(models, *light, layout);
        if (texture == 0)
            return;
        saveTerrainShadowCache(cacheName, texture, layout, sources);
    }
    useTerrainShadowTexture(texture, layout);
}
