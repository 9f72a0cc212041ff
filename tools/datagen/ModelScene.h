#pragma once
// In-memory description of one 3DS model as the data tool builds it: the
// materials, the meshes with their face groups, one keyframe node per mesh,
// and the side-file contents (animation clips, mask pictures).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

struct ModelMaterial {
    std::string name;
    Rgb ambient, diffuse, specular;
    uint16_t shininess = 20;
    uint16_t shininessStrength = 10;
    uint16_t transparency = 0;
    uint16_t selfIllumination = 0;
    std::string texture;       // file name under data/textures/, empty = untextured
    uint16_t textureAmount = 100;
};

struct ModelFace {
    uint16_t a = 0, b = 0, c = 0;
};

struct ModelGroup {
    std::string material;
    std::vector<uint16_t> faces;
};

struct ModelMesh {
    std::string name;
    std::vector<Vec3> vertices;
    std::vector<std::pair<float, float>> uvs;  // one per vertex, or none
    std::vector<ModelFace> faces;
    std::vector<ModelGroup> groups;             // none: the reader's default material
    bool hasLocalAxes = false;                  // identity axes at `origin`
    Vec3 origin;
};

struct VectorKey {
    uint32_t frame = 0;
    Vec3 value;
};

// A rotation key is relative to the previous key of its track.
struct RotationKey {
    uint32_t frame = 0;
    float angle = 0;  // radians, as the file stores it
    Vec3 axis{0, 0, 1};
};

struct ModelNode {
    std::string name;  // equals the mesh name
    int16_t parent = -1;
    Vec3 pivot;
    std::vector<VectorKey> positions;
    std::vector<RotationKey> rotations;
    std::vector<VectorKey> scales;
};

struct ModelClip {
    int start = 0;
    int end = 0;
    float duration = 0;  // tenths of a second
};

struct ModelMask {
    std::string material;
    std::string picture;  // path relative to the game directory
};

struct ModelScene {
    std::vector<ModelMaterial> materials;
    std::vector<ModelMesh> meshes;
    std::vector<ModelNode> nodes;
    uint32_t frameCount = 100;
    std::vector<ModelClip> clips;
    std::vector<ModelMask> masks;

    // The figures are easier to author with x forward, y left and z up; the
    // game wants x forward and z down. A half turn about x maps one onto the
    // other and keeps every face's winding.
    void turnToFigureFrame();

    // Gives every mesh without a node a still node of its own name.
    void addStillNodes();
};
