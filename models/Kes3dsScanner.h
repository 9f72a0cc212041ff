#pragma once
// The flat chunk scan of a 3DS file: every chunk in file order, blocks
// entered, value chunks read at their fixed size, everything else skipped by
// its length. It creates the model's meshes and nodes, commits material
// blocks into the library, adds textures and texture batches, and writes
// the chunk log.
//
// The file may be hostile: every read is checked, counts are clamped to what
// the chunk and the file hold, positions are 64-bit, and the cursor is put
// back on the logical position before each chunk header.

#include <cstdint>
#include <vector>

#include "ByteReader.h"

class KesKeyframeNode;
class KesMaterial;
class KesMesh;
class KesObject;
class KesTextLog;
class KesTextureBatch;
class KesTextureList;

class Kes3dsScanner {
public:
    Kes3dsScanner(KesObject& model, const std::vector<uint8_t>& bytes, KesTextLog& log, KesTextureList* textures,
                  std::vector<KesTextureBatch*>& textureBatches, std::vector<KesMaterial*>& materials);
    ~Kes3dsScanner();
    Kes3dsScanner(const Kes3dsScanner&) = delete;
    Kes3dsScanner& operator=(const Kes3dsScanner&) = delete;

    // Scans to the end; false when the file ended inside a chunk (what was
    // read before stays).
    bool scan();
    // Commits the last material block into the library.
    void commitMaterial();

private:
    struct Name {
        char text[20];   // at most 19 characters, terminated
        char raw[20];    // the bytes as read, terminator included
        int size;        // bytes read
    };

    KesObject& model;
    ByteReader reader;
    KesTextLog& log;
    KesTextureList* textures;
    std::vector<KesTextureBatch*>& textureBatches;
    std::vector<KesMaterial*>& materials;

    uint64_t chunkStart = 0;
    uint64_t chunkLength = 0;
    bool truncated = false;
    int colourState = 0;
    int percentageState = 0;
    int mapSlot = 0;
    bool inNode = false;
    KesMaterial* material = nullptr;

    KesMesh* currentMesh() const;
    KesKeyframeNode* currentNode() const;

    uint64_t handleChunk(uint16_t id);
    bool isNodeChunk(uint16_t id) const;
    uint64_t skipChunk();
    uint64_t chunkEnd() const;
    int clampCount(uint32_t count, uint64_t elementSize);
    bool readName(Name& name);
    float readFloat();

    uint64_t readObjectName();
    uint64_t readVertices();
    uint64_t readFaces();
    uint64_t readMaterialGroup();
    uint64_t readTexCoords();
    uint64_t readLocalAxes();
    uint64_t readColour(bool linear);
    uint64_t readPercentage();
    uint64_t readMaterialName();
    uint64_t readMapFileName();
    uint64_t readMapOption();
    uint64_t readMapFloat(uint16_t id);
    uint64_t startMaterial();
    uint64_t readNodeHeader();
    uint64_t readKeyframerHeader();
    uint64_t readKeyTrack(uint16_t id);
};
