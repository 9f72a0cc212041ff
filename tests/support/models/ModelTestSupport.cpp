#include "ModelTestSupport.h"

#include "KesMaterial.h"
#include "KesMaterialBatch.h"
#include "KesModelGl.h"
#include "KesObject.h"
#include "KesTexture.h"
#include "KesTextureBatch.h"
#include "OwnedList.h"

#include <cstring>
#include <map>

UploadedArrays gUploaded;
int HeadlessModelGl::texturesLoaded = 0;
int HeadlessModelGl::alphaTexturesLoaded = 0;
std::vector<std::string> HeadlessModelGl::alphaPaths;

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each int keeps only its low byte, so 256 becomes 0 and -1 becomes 255.
Bytes u8s(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

// Low byte first; bits above 16 are dropped, so 0x12345 gives 45 23.
Bytes u16(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8)};
}

Bytes u32(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// memcpy takes the float's bit pattern without aliasing problems: 1.0f is 0x3F800000 and is
// written as 00 00 80 3F.
Bytes f32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return u32(bits);
}

Bytes f32s(std::initializer_list<float> values)
{
    Bytes out;
    for (float v : values)
        out = out + f32(v);
    return out;
}

Bytes cstr(const std::string& text)
{
    Bytes out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

Bytes chunk(uint16_t id, const Bytes& body)
{
    // The length counts the 6 header bytes (2 id, 4 length) as well as the body, so an empty chunk
    // has length 6.
    return u16(id) + u32(uint32_t(body.size() + 6)) + body;
}

Bytes colourBlock(uint16_t block, int r, int g, int b)
{
    return chunk(block, chunk(0x0011, u8s({r, g, b})));
}

Bytes percentBlock(uint16_t block, int value)
{
    return chunk(block, chunk(0x0030, u16(uint32_t(value))));
}

// Only the red of the second colour block varies. The texture block, a 100 percent sub-chunk plus
// the file name, is added only when a name is given.
Bytes materialBlock(const std::string& name, int diffuseR, const std::string& texture)
{
    Bytes body = chunk(0xA000, cstr(name)) + colourBlock(0xA010, 50, 50, 50) +
                 colourBlock(0xA020, diffuseR, 100, 50) + colourBlock(0xA030, 255, 255, 255) +
                 percentBlock(0xA040, 30);
    if (!texture.empty())
        body = body + chunk(0xA200, chunk(0x0030, u16(100)) + chunk(0xA300, cstr(texture)));
    return chunk(0xAFFF, body);
}

// A count of entries, each of perEntry floats.
static Bytes floatListChunk(uint16_t id, const std::vector<float>& values, size_t perEntry)
{
    // The count rounds down, but every value is written, so a value list that is not a multiple of
    // perEntry leaves extra floats after the counted entries.
    Bytes body = u16(uint32_t(values.size() / perEntry));
    for (float v : values)
        body = body + f32(v);
    return chunk(id, body);
}

Bytes vertexList(const std::vector<float>& xyz)
{
    return floatListChunk(0x4110, xyz, 3);
}

Bytes faceList(const std::vector<Face>& faces, const Bytes& subChunks)
{
    Bytes body = u16(uint32_t(faces.size()));
    for (const Face& f : faces)
        body = body + u16(uint32_t(f.a)) + u16(uint32_t(f.b)) + u16(uint32_t(f.c)) + u16(7);
    return chunk(0x4120, body + subChunks);
}

Bytes groupChunk(const std::string& material, const std::vector<int>& faces)
{
    Bytes body = cstr(material) + u16(uint32_t(faces.size()));
    for (int f : faces)
        body = body + u16(uint32_t(f));
    return chunk(0x4130, body);
}

Bytes uvList(const std::vector<float>& uv)
{
    return floatListChunk(0x4140, uv, 2);
}

Bytes meshBlock(const std::string& name, const Bytes& triangleBody)
{
    return chunk(0x4000, cstr(name) + chunk(0x4100, triangleBody));
}

Bytes keyTrack(uint16_t id, const std::vector<std::vector<float>>& keys, int keyFlags)
{
    Bytes body = u16(0) + u32(0) + u32(0) + u32(uint32_t(keys.size()));
    for (const std::vector<float>& key : keys) {
        // Frame from key[0] truncated to int, then the flag word, then one 0.25 for each of the
        // low five flag bits that is set, then the rest of the key. Example: flags 5 with key {10,
        // 1, 2, 3} writes 10, 5, 0.25, 0.25, 1, 2, 3.
        body = body + u32(uint32_t(int(key[0]))) + u16(uint32_t(keyFlags));
        for (int bit = 0; bit < 5; ++bit)
            if (keyFlags & (1 << bit))
                body = body + f32(0.25f);
        for (size_t i = 1; i < key.size(); ++i)
            body = body + f32(key[i]);
    }
    return chunk(id, body);
}

Bytes nodeBlock(const std::string& name, int parent, const Bytes& extra)
{
    // Parent is kept to its low 16 bits, so -1 is written as 0xFFFF.
    return chunk(0xB002, chunk(0xB010, cstr(name) + u16(0x4000) + u16(0) + u16(uint32_t(parent) & 0xFFFF)) + extra);
}

Bytes model3ds(const Bytes& editorBody, const Bytes& keyframerBody)
{
    Bytes body = chunk(0x0002, u32(3)) + chunk(0x3D3D, chunk(0x3D3E, u32(3)) + editorBody);
    // The keyframer chunk, with its header and 0 to 100 segment, is added only when a keyframer
    // body is given.
    if (!keyframerBody.empty())
        body = body + chunk(0xB000, chunk(0xB00A, u16(5) + cstr("MAXSCENE") + u32(100)) +
                                        chunk(0xB008, u32(0) + u32(100)) + keyframerBody);
    return chunk(0x4D4D, body);
}

std::vector<float> tetraVertices(float offsetX)
{
    return {offsetX, 0, 0, offsetX + 10, 0, 0, offsetX, 10, 0, offsetX, 0, 10};
}

std::vector<Face> tetraFaces()
{
    return {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
}

namespace {

std::map<std::string, int> gTextureIndices;

int fakeAddTexture(const char* path, KesTextureList* list)
{
    // Cached by path, so a repeated name returns its first index and texturesLoaded counts
    // distinct paths only.
    auto found = gTextureIndices.find(path);
    if (found != gTextureIndices.end())
        return found->second;
    ++HeadlessModelGl::texturesLoaded;
    list->push_back(new KesTexture());
    return gTextureIndices[path] = int(list->size()) - 1;
}

int fakeAddTextureAlpha(const char* path, KesTextureList* list)
{
    // No cache here: every call counts, records its path and appends a new entry.
    ++HeadlessModelGl::alphaTexturesLoaded;
    HeadlessModelGl::alphaPaths.push_back(path);
    list->push_back(new KesTexture());
    return int(list->size()) - 1;
}

void fakeBuildList(KesMaterial*) {}

void recordUpload(KesObject* model)
{
    gUploaded.faceCount = model->faceCount;
    gUploaded.texturedFaceCount = model->texturedFaceCount;
    // Copies 9 floats per face for positions and normals and 6 for texture coordinates, reading
    // that many from the model's arrays.
    gUploaded.positions.assign(model->positions, model->positions + size_t(model->faceCount) * 9);
    gUploaded.normals.assign(model->normals, model->normals + size_t(model->faceCount) * 9);
    gUploaded.texCoords.assign(model->texCoords, model->texCoords + size_t(model->faceCount) * 6);
}

const KesModelGlOps kHeadless = {fakeAddTexture, fakeAddTextureAlpha, fakeBuildList, recordUpload};

}  // namespace

HeadlessModelGl::HeadlessModelGl()
{
    // The state is static and shared, so each new instance clears what the previous one recorded.
    gTextureIndices.clear();
    texturesLoaded = alphaTexturesLoaded = 0;
    alphaPaths.clear();
    gUploaded = UploadedArrays();
    setModelGlOps(&kHeadless);
}

HeadlessModelGl::~HeadlessModelGl()
{
    // Sets the table to nullptr instead of restoring what was installed before.
    setModelGlOps(nullptr);
}

ModelLibrary::ModelLibrary() : textures(new KesTextureList()) {}

ModelLibrary::~ModelLibrary()
{
    deleteAll(models);
    deleteAll(materials);
    deleteAll(textureBatches);
    deleteAll(materialBatches);
    // Entries are released before the texture list that holds them.
    delete textures;
}

int ModelLibrary::load(KesObject& model, const std::string& path, bool baked)
{
    // Both loaders get the same shared lists; only the file format differs.
    if (baked)
        return model.load(path.c_str(), textures, textureBatches, materialBatches, materials);
    return model.load3ds(path.c_str(), textures, textureBatches, materialBatches, materials);
}
