#pragma once
// Six sky pictures on the inside of a small cube that is always centred on
// the eye, drawn at the far end of the depth range with depth writes off:
// drawn first, everything drawn afterwards covers it; drawn after the opaque
// scene, it fills only what is still empty. Either way the sky looks
// infinitely far away.

#include <GL/glew.h>

#include <vector>

class KesTextureList;

class KesSkyBox {
public:
    // Face order of `faces` and of the pictures: "up", "lt", "ft", "rt", "bk", "dn".
    static constexpr int kFaceCount = 6;
    static const char* const kFaceNames[kFaceCount];
    static constexpr float kTiltDegrees = -5.0f;

    KesSkyBox();
    // folder ends with its separator ("data/textures/sky3/"); the pictures
    // are folder + face name + ".tga". Needs a current GL context.
    KesSkyBox(const char* folder, KesTextureList* textures);
    ~KesSkyBox();
    KesSkyBox(const KesSkyBox&) = delete;
    KesSkyBox& operator=(const KesSkyBox&) = delete;

    // The cube around the eye, tilted slightly about x. Leaves lighting off.
    void draw(const float* position);

    void clearList();
    void release();

    // Corner i (0..3) of a face quad, in drawing order: texture coordinates
    // (s, t) and the cube corner (x, y, z) they are pinned to.
    struct Corner {
        float s, t;
        float x, y, z;
    };
    static const Corner kCorners[kFaceCount][4];

    KesTextureList* textures = nullptr;  // not owned
    std::vector<int> faces;              // texture-list indices, in face order
    GLuint displayList = 0;              // 0 until built

private:
    void buildDisplayList();
};
