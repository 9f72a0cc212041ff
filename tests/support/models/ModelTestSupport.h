#pragma once
// Helpers for the model tests: a small 3DS byte builder for fixtures, and GL
// stand-ins so models load without a window while the tests can see the
// client arrays that would have been uploaded.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class KesMaterial;
class KesMaterialBatch;
class KesObject;
class KesTextureBatch;
class KesTextureList;

using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes& b);
Bytes u8s(std::initializer_list<int> values);
Bytes u16(uint32_t v);
Bytes u32(uint32_t v);
Bytes f32(float v);
Bytes f32s(std::initializer_list<float> values);
Bytes cstr(const std::string& text);  // with its terminating zero
Bytes chunk(uint16_t id, const Bytes& body = {});

// Chunk builders for the common shapes.
Bytes colourBlock(uint16_t block, int r, int g, int b);
Bytes percentBlock(uint16_t block, int value);
Bytes materialBlock(const std::string& name, int diffuseR = 200, const std::string& texture = "");
struct Face {
    int a, b, c;
};
Bytes vertexList(const std::vector<float>& xyz);
Bytes faceList(const std::vector<Face>& faces, const Bytes& subChunks = {});
Bytes groupChunk(const std::string& material, const std::vector<int>& faces);
Bytes uvList(const std::vector<float>& uv);
Bytes meshBlock(const std::string& name, const Bytes& triangleBody);
// A key track with one key per entry: {frame, values...}.
Bytes keyTrack(uint16_t id, const std::vector<std::vector<float>>& keys, int keyFlags = 0);
Bytes nodeBlock(const std::string& name, int parent, const Bytes& extra = {});
Bytes model3ds(const Bytes& editorBody, const Bytes& keyframerBody = {});
// A closed tetrahedron (4 shared vertices, 4 outward faces).
std::vector<float> tetraVertices(float offsetX = 0);
std::vector<Face> tetraFaces();

// What the upload stand-in saw of the last model.
struct UploadedArrays {
    int faceCount = 0;
    int texturedFaceCount = 0;
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> texCoords;
};
extern UploadedArrays gUploaded;

// Installs the stand-ins for its lifetime: textures become entries without
// GL textures (one per name), display lists and uploads are recorded only.
class HeadlessModelGl {
public:
    HeadlessModelGl();
    ~HeadlessModelGl();
    static int texturesLoaded;
    static int alphaTexturesLoaded;
    static std::vector<std::string> alphaPaths;
};

// The game's shared lists, owning their entries.
struct ModelLibrary {
    KesTextureList* textures;
    std::vector<KesTextureBatch*> textureBatches;
    std::vector<KesMaterialBatch*> materialBatches;
    std::vector<KesMaterial*> materials;
    std::vector<KesObject*> models;
    ModelLibrary();
    ~ModelLibrary();
    int load(KesObject& model, const std::string& path, bool baked = false);
};
