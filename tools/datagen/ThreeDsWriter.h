#pragma once
// Encodes a ModelScene as a 3DS file: the editor section with materials and
// triangle meshes, and the keyframer section with one object node per mesh.
// Every chunk length covers exactly its data and sub-chunks.

#include "ModelScene.h"

#include <cstdint>
#include <string>
#include <vector>

class ThreeDsWriter {
public:
    // Throws std::invalid_argument for names over 19 characters, counts over
    // 65535 or face corners outside the vertex list.
    static std::vector<uint8_t> encode(const ModelScene& scene);

    // Throws std::runtime_error when the file cannot be written.
    static void save(const ModelScene& scene, const std::string& path);

private:
    void begin(uint16_t id);
    void end();
    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void f32(float v);
    void vec3(Vec3 v);
    void name(const std::string& text);
    void count(size_t n);

    void writeEditor(const ModelScene& scene);
    void writeMaterial(const ModelMaterial& material);
    void writeColour(uint16_t block, Rgb colour);
    void writePercentage(uint16_t block, uint16_t value);
    void writeMesh(const ModelMesh& mesh);
    void writeKeyframer(const ModelScene& scene);
    void writeNode(const ModelNode& node, int index);
    void writeVectorTrack(uint16_t id, const std::vector<VectorKey>& keys);
    void writeRotationTrack(const std::vector<RotationKey>& keys);
    void writeTrackHeader(size_t keyCount);

    std::vector<uint8_t> bytes;
    std::vector<size_t> openChunks;
};
